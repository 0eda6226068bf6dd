#include "masterdata/ui/code_picker_dialog.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include "data/table_access.h"
#include "masterdata/code_text.h"
#include "masterdata/picker.h"
#include "masterdata/ui/code_editors.h"
#include "platform/qtkit/browse.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

constexpr int kListTop = 30;
constexpr int kListHeight = 226;  // leaves room for the record count above the buttons
constexpr int kButtonRow = 275;

// The picker's screen: entries, list and buttons over one CodePicker. Every
// button and the Enter key run through dispatch(), which gives the list the
// focus before the action and binds Enter to Select again after it.
class PickerDialog : public KitDialog {
public:
    PickerDialog(QWidget* parent, const QFont& font, CodePicker& picker);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Action { Search, Select, Add, Edit, Delete, First, Last };
    void buildEntries();
    void buildList();
    void buildButtons();
    void dispatch(Action a);
    void perform(Action a);
    void edit(bool isNew);
    bool filterFromEntry();
    void showCount();
    void placeNewRow();

    CodePicker& m_picker;
    QFont m_font;
    TableBrowseModel m_model;
    TableBrowse* m_list = nullptr;
    QLabel* m_count = nullptr;
    bool m_enterBound = true;
};

RowColours pickerRowColours(const std::string& alias) {
    RowColours c;
    xbase::Table* t = workAreas().table(alias);
    const bool marked = t && t->deleted();
    c.text = c.highlightedText = marked ? rgb(255, 0, 0) : rgb(0, 0, 0);
    c.background = rgb(192, 192, 192);
    c.highlightedBackground = rgb(0, 255, 0);
    return c;
}

BrowseColumn fieldColumn(const std::string& title, const std::string& alias, const char* field, int width) {
    return {title, [alias, field] {
                xbase::Table* t = workAreas().table(alias);
                return t ? Value(trim(t->value(field).text())) : Value();
            },
            width};
}

PickerDialog::PickerDialog(QWidget* parent, const QFont& font, CodePicker& picker)
    : KitDialog(parent, picker.title(), 600, 600, font), m_picker(picker), m_font(font),
      m_model(workAreas(), picker.alias()) {
    setObjectName(QStringLiteral("codePicker"));
    buildEntries();
    buildList();
    buildButtons();
    // On opening the code filter places the list on the first code that
    // begins with the code text.
    m_picker.filter();
    m_list->refresh();
    showCount();
    entry("code")->setFocus();
}

void PickerDialog::buildEntries() {
    addLabel(label(5, 10, T("รหัส"), 30));
    PictureEdit* code = addEntry(mp::entry(5, 40, 90, 0, m_picker.codeText(), "@!").named("code").validatedBy([this] {
        filterFromEntry();
        return true;  // the field is always accepted
    }));
    addLabel(label(5, 135, T("ระบุ"), 30));
    PictureEdit* free = addEntry(mp::entry(5, 160, 90, 0, m_picker.freeText(), "@!").named("free"));
    addButton(pictureButton(5, 255, 40, 18, "PopSeek.bmp", T("เริ่มค้นหาข้อมูล"), [this] { dispatch(Action::Search); })
                  .named("search"));
    // Enter in either entry is Select, through the dispatcher.
    for (PictureEdit* e : {code, free})
        e->setEnterAction([this] {
            if (m_enterBound) dispatch(Action::Select);
        });
}

void PickerDialog::buildList() {
    const CodeListHeaders headers = codeListHeaders(m_picker.table());
    m_model.addColumn(fieldColumn(headers.code, m_picker.alias(), "CODE", 200));
    m_model.addColumn(fieldColumn(headers.name, m_picker.alias(), "NAME", 400));
    const std::string alias = m_picker.alias();
    m_model.setRowColours([alias] { return pickerRowColours(alias); });
    m_list = new TableBrowse(&m_model, this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(0, kListTop * kUnit, 300 * kUnit, kListHeight * kUnit);
    m_list->setHeaderColours(rgb(255, 255, 255), rgb(255, 0, 0));  // and the raised 3-D grid
    m_list->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(192,192,192); }"));
    m_list->horizontalHeader()->setStretchLastSection(true);  // the name takes what the scroll bar leaves
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setDoubleClick([this] { dispatch(Action::Select); });
    m_list->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setGeometry(150 * kUnit, (kListTop + kListHeight + 1) * kUnit, 148 * kUnit, 16 * kUnit);
}

void PickerDialog::buildButtons() {
    struct Button {
        int col;
        const char* picture;
        const char* tip;
        Action action;
        const char* id;
    };
    const Button buttons[] = {
        {18, "PopOk.bmp", "เลือกข้อมูลนี้", Action::Select, "select"},
        {63, "PopAdd.bmp", "เพิ่มรายการใหม่", Action::Add, "add"},
        {108, "PopEdit.bmp", "แก้ไขข้อมูลนี้", Action::Edit, "edit"},
        {153, "PopDel.bmp", "ทำเครื่องหมายลบ", Action::Delete, "delete"},
        {198, "PopTop.bmp", "ไปตำแหน่งบนสุด", Action::First, "top"},
        {243, "PopBut.bmp", "ไปตำแหน่งล่างสุด", Action::Last, "bottom"},
    };
    const std::pair<Action, CodeButton> ruled[] = {
        {Action::Add, CodeButton::Add}, {Action::Edit, CodeButton::Edit}, {Action::Delete, CodeButton::Delete}};
    for (const Button& b : buttons) {
        const Action action = b.action;
        ControlSpec control =
            pictureButton(kButtonRow, b.col, 40, 18, b.picture, T(b.tip), [this, action] { dispatch(action); })
                .named(b.id);
        for (const auto& [a, rule] : ruled)
            if (a == action) control.enabledWhen([this, rule = rule] { return m_picker.buttonEnabled(rule); });
        addButton(control);
    }
    refreshEnabled();
}

// Enter on the list is Select, through the dispatcher.
bool PickerDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched != m_list || e->type() != QEvent::KeyPress) return KitDialog::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return KitDialog::eventFilter(watched, e);
    if (m_enterBound) dispatch(Action::Select);
    return true;
}

bool PickerDialog::filterFromEntry() {
    m_picker.setCodeText(value("code"));
    const bool found = m_picker.filter();
    entry("code")->setValue(m_picker.codeText());
    m_list->followCursor();
    return found;
}

// POPFUNC: Enter unbound, the list focused (a code entry being left runs
// its filter first), the action, Enter bound to Select again.
//
// A code typed that nothing begins with is not followed by the action: the
// operator has seen "ไม่พบรหัสที่ระบุ" and Select would otherwise take the
// record the list happened to stand on.
void PickerDialog::dispatch(Action a) {
    m_enterBound = false;
    const bool typed = focusWidget() == entry("code");
    const bool found = !typed || filterFromEntry();
    m_picker.setFreeText(value("free"));
    m_list->setFocus(Qt::ActiveWindowFocusReason);
    if (found) perform(a);
    m_enterBound = true;
}

void PickerDialog::perform(Action a) {
    switch (a) {
    case Action::Search: m_picker.search(); break;
    case Action::Select: {
        const SelectOutcome outcome = m_picker.select();
        if (outcome == SelectOutcome::Accepted) {
            accept();
            return;
        }
        if (outcome == SelectOutcome::Edit) edit(false);
        break;
    }
    case Action::Add: edit(true); break;
    case Action::Edit: edit(false); break;
    case Action::Delete: m_picker.markOrRestore(); m_list->refresh(); break;
    case Action::First: m_picker.first(); break;
    case Action::Last: m_picker.last(); break;
    }
    m_list->followCursor();
}

void PickerDialog::edit(bool isNew) {
    const bool saved = runCodeEditor(this, m_font, m_picker.table(), isNew);
    workAreas().select(m_picker.alias());
    m_list->refresh();
    if (saved && isNew) placeNewRow();
    showCount();
}

// BROWADJ: the new record on the row equal to its place in code order, or
// on the last visible row.
void PickerDialog::placeNewRow() {
    xbase::Table* t = workAreas().table(m_picker.alias());
    if (!t || t->eof()) return;
    workAreas().select(m_picker.alias());
    m_model.showRecord(t->recNo(), rowsAbove(m_list->visibleRows()));
    m_list->followCursor();
}

void PickerDialog::showCount() { m_count->setText(qs(m_picker.recordCountText())); }

// Runs the dialog of a picker whose start asked for it; true when accepted.
bool runDialog(QWidget* parent, const QFont& font, CodePicker& picker) {
    PickerDialog dlg(parent, font, picker);
    dlg.exec();
    return picker.accepted();
}

}  // namespace

bool POPCODE(QWidget* parent, const QFont& font, int table, std::string& value, const std::string& callerAlias,
             bool editingAllowed) {
    CodePicker picker(PickerMode::Pick, table, editingAllowed);
    const PickerStart start = picker.start(value);
    if (start == PickerStart::Dialog) runDialog(parent, font, picker);
    if (start == PickerStart::Taken) {
        if (!callerAlias.empty()) workAreas().select(callerAlias);
        return true;
    }
    return picker.finish(value, callerAlias);
}

bool POPCODE(QWidget* parent, const QFont& font, int table, PictureEdit* field, const std::string& callerAlias,
             bool editingAllowed) {
    std::string value = field->value();
    const size_t length = value.size();
    const bool taken = POPCODE(parent, font, table, value, callerAlias, editingAllowed);
    value.resize(length, ' ');
    field->setValue(value);
    field->update();
    return taken;
}

void manageCodes(QWidget* parent, const QFont& font, int table) {
    CodePicker picker(PickerMode::Manage, table);
    std::string none;
    if (picker.start(none) == PickerStart::Dialog) runDialog(parent, font, picker);
    picker.finish(none, "");
}

}  // namespace mp
