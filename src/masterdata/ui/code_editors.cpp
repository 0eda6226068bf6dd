#include "masterdata/ui/code_editors.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <string>
#include <tuple>
#include <vector>

#include "app/ui/user_dialogs.h"
#include "app/users/users.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "masterdata/code_text.h"
#include "masterdata/codes.h"
#include "masterdata/ui/code_picker_dialog.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/edit_picture.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/numtext.h"

namespace mp {
namespace {

constexpr int kUserTable = 4;
constexpr int kFormulaTable = 3;
constexpr int kEntryHeight = 18;  // rows stand 20 apart
constexpr const char* kSaveTip = "บันทึกข้อมูลนี้";
constexpr const char* kCancelTip = "ยกเลิกการทำงาน";

const xbase::FieldDef* fieldDef(int table, const std::string& name) {
    const TableDef* def = codeTable(table);
    if (!def) return nullptr;
    for (const xbase::FieldDef& f : def->fields)
        if (f.name == name) return &f;
    return nullptr;
}

// The entry picture of a numeric field without a mask of its own: its width
// and decimals ("9999999.99").
std::string numberPicture(const xbase::FieldDef& f) {
    if (f.decimals == 0) return std::string(f.width, '9');
    return std::string(f.width - f.decimals - 1, '9') + "." + std::string(f.decimals, '9');
}

// The text an entry starts with: a text field's value, a number in its picture.
std::string entryText(const CodeEditor& ed, const std::string& field, const std::string& picture) {
    const Value v = ed.get(field);
    if (v.isNumber()) return EditPicture::formatNumber(v.number(), picture);
    return v.text();
}

// One edited field on the screen: its entry's id is the field name.
struct FieldEntry {
    std::string field;
    std::string picture;
    bool numeric;
};

// The dialog of one editor with the entries it edits.
class EditorDialog : public KitDialog {
public:
    EditorDialog(QWidget* parent, const QFont& font, CodeEditor& ed, const std::string& title, int w, int h)
        : KitDialog(parent, title, w, h, font), m_ed(ed) {}

    // An entry for `field` at row, col and width; the code and the name carry their checks.
    ControlSpec entrySpec(int row, int col, int width, const std::string& field, std::string picture = "") {
        const xbase::FieldDef* f = fieldDef(m_ed.table(), field);
        const bool numeric = f && f->type == 'N';
        if (numeric && picture.empty()) picture = numberPicture(*f);
        if (field == "CODE") picture = "@!";
        m_entries.push_back({field, picture, numeric});
        ControlSpec control = mp::entry(row, col, width, kEntryHeight, entryText(m_ed, field, picture), picture).named(field);
        if (field == "CODE") control.validatedBy([this] { return take("CODE") && m_ed.codeAccepted(); });
        if (field == "NAME") control.validatedBy([this] { return take("NAME") && m_ed.nameAccepted(); });
        return control;
    }
    // The entry's text into the editor.
    bool take(const std::string& field) {
        for (const FieldEntry& e : m_entries) {
            if (e.field != field) continue;
            const std::string text = value(field);
            return e.numeric ? m_ed.set(field, Value(numberOf(text))) : m_ed.set(field, Value(text));
        }
        return false;
    }
    void takeAll() {
        for (const FieldEntry& e : m_entries) take(e.field);
    }
    // The save button: the checks of the code and the name once more; a
    // refused one keeps the dialog open with the focus in its entry.
    void save() {
        takeAll();
        for (const char* field : {"CODE", "NAME"}) {
            const bool ok = std::string(field) == "CODE" ? m_ed.codeAccepted() : m_ed.nameAccepted();
            if (!ok) {
                entry(field)->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
        }
        m_saved = true;
        accept();
    }
    // Save is the default button: Enter in the last entry presses it.
    ControlSpec saveButton(int row, int col) {
        return pictureButton(row, col, 40, 18, "PopSave.bmp", T(kSaveTip), [this] { save(); }).named("save").asDefault();
    }
    static ControlSpec cancelButton(int row, int col) {
        return pictureButton(row, col, 40, 18, "PopCan.bmp", T(kCancelTip)).named("cancel").asCancel();
    }
    bool saved() const { return m_saved; }
    CodeEditor& editor() { return m_ed; }

private:
    CodeEditor& m_ed;
    std::vector<FieldEntry> m_entries;
    bool m_saved = false;
};

// ---- the five small editors ----------------------------------------------

struct Labelled {
    const char* field;
    const char* label;  // nullptr: no label on that row
};

struct Member {
    int table;
    int width, height;
    const char* titleNew;
    const char* titleEdit;
    std::vector<Labelled> fields;  // rows 10, 30, 50... in this order
    int entryWidth;
    int buttonRow, saveCol, cancelCol;
};

const std::vector<Member>& members() {
    static const std::vector<Member> kMembers = {
        {1, 580, 380, "  เพิ่มข้อมูลรหัสบริษัท", "  แก้ไขข้อมูลรหัสบริษัท",
         {{"CODE", "รหัสบริษัท"}, {"NAME", "ชื่อบริษัท"}, {"ADDR1", "ที่อยู่"}, {"ADDR2", nullptr},
          {"PLACE1", "สถานที่ส่ง"}, {"PLACE2", nullptr}, {"REMARKS", "หมายเหตุ"}},
         200, 160, 85, 165},
        {2, 580, 260, "  เพิ่มข้อมูลรหัสวัตถุดิบ", "  แก้ไขข้อมูลรหัสวัตถุดิบเดิม",
         {{"CODE", "รหัสวัตถุดิบ"}, {"NAME", "ชื่อวัตถุดิบ"}, {"COST", "ราคาต้นทุน"}, {"REMARKS", "หมายเหตุ"}},
         200, 100, 85, 165},
        {4, 480, 180, "  เพิ่มข้อมูลรหัสพนักงานใหม่", "  แก้ไขข้อมูลรหัสพนักงานใหม่",
         {{"CODE", "รหัสพนักงาน"}, {"NAME", "ชื่อพนักงาน"}}, 150, 60, 60, 140},
        {5, 480, 180, "  เพิ่มข้อมูลรหัสรายงานใหม่", "  แก้ไขข้อมูลรหัสรายงานเดิม",
         {{"CODE", "รหัสรายงาน"}, {"NAME", "ชื่อรายงาน"}}, 150, 60, 60, 140},
        {6, 480, 220, "  เพิ่มข้อมูลรหัสหน่วยนับ", "  แก้ไขข้อมูลรหัสหน่วยนับ",
         {{"CODE", "รหัสหน่วยนับ"}, {"NAME", "ชื่อหน่วยนับ"}, {"QTY", "จำนวน(Kg.)"}}, 150, 80, 60, 140},
    };
    return kMembers;
}

// Labels stand at column 10 and end before the entries at column 80.
constexpr int kLabelCol = 10;
constexpr int kLabelWidth = 68;
constexpr int kEntryCol = 80;

void addFittedLabel(KitDialog& dlg, int row, int col, int width, const std::string& text) {
    fitToWidth(dlg.addLabel(label(row, col, text, width, kEntryHeight)));
}

// The user editor's buttons: save and cancel, and for an existing user
// edited by a user with full rights over the user codes, the password and
// rights dialogs for that record.
void addUserButtons(EditorDialog& dlg, const QFont& font, const Member& m) {
    CodeEditor& ed = dlg.editor();
    if (ed.isNew() || !userHolds(rights::kUserPasswordAndRights)) {
        dlg.addControls({dlg.saveButton(m.buttonRow, m.saveCol), EditorDialog::cancelButton(m.buttonRow, m.cancelCol)});
        return;
    }
    EditorDialog* d = &dlg;
    auto onRecord = [d, &font](void (*dialog)(QWidget*, const QFont&)) {
        if (d->editor().standOnRecord()) dialog(d, font);
    };
    dlg.addControls({
        dlg.saveButton(60, 20),
        pictureButton(60, 75, 40, 18, "PopPass.bmp", T("กำหนดรหัสผ่าน"), [onRecord] { onRecord(runPasswordDialog); })
            .named("password"),
        pictureButton(60, 125, 40, 18, "PopTrus.bmp", T("กำหนดอำนาจ"), [onRecord] { onRecord(runRightsDialog); })
            .named("rights"),
        EditorDialog::cancelButton(60, 180),
    });
}

bool runSmallEditor(QWidget* parent, const QFont& font, const Member& m, CodeEditor& ed) {
    EditorDialog dlg(parent, font, ed, T(ed.isNew() ? m.titleNew : m.titleEdit), m.width, m.height);
    dlg.setObjectName(QStringLiteral("codeEditor"));
    int row = 10;
    for (const Labelled& f : m.fields) {
        if (f.label) addFittedLabel(dlg, row, kLabelCol, kLabelWidth, T(f.label));
        dlg.addEntry(dlg.entrySpec(row, kEntryCol, m.entryWidth, f.field));
        row += 20;
    }
    if (m.table == kUserTable)
        addUserButtons(dlg, font, m);
    else
        dlg.addControls({dlg.saveButton(m.buttonRow, m.saveCol), EditorDialog::cancelButton(m.buttonRow, m.cancelCol)});
    dlg.entry("CODE")->setFocus();
    dlg.exec();
    return dlg.saved();
}

// ---- the formula editor ----------------------------------------------------

// The weighing values of a slot: its fields after the material.
const std::vector<std::string> kSlotParts(kFormulaSlotFields + 1, kFormulaSlotFields + kFormulaSlotFieldCount);

void addFormulaHeader(EditorDialog& dlg) {
    const Labelled header[] = {{"CODE", "รหัสสูตรผสม"}, {"NAME", "ชื่อสูตรผสม"},   {"CAPACITY", "ขนาดเครื่องชั่ง"},
                               {"TIME", "เวลาผสม"},     {"DISCHARGE", "เวลาปล่อย"}, {"REMARKS", "หมายเหตุ"}};
    int row = 10;
    for (const Labelled& f : header) {
        addFittedLabel(dlg, row, kLabelCol, kLabelWidth, T(f.label));
        dlg.addEntry(dlg.entrySpec(row, kEntryCol, 410, f.field));
        row += 20;
    }
}

void addSlotTitles(KitDialog& dlg) {
    const std::tuple<int, int, const char*> titles[] = {
        {10, 29, "ถังที่"},    {40, 89, "วัตถุดิบ"},   {130, 59, "จำนวน"},    {190, 59, "ชดเชยใหญ่"},
        {250, 59, "ชดเชยกลาง"}, {310, 59, "ชดเชยเล็ก"}, {370, 59, "ปรับปรุง"}, {430, 59, "เวลาจ่าย"}};
    for (const auto& [col, width, text] : titles) {
        ControlSpec title = centredText(130, col, width, kEntryHeight, T(text)).coloured(rgb(255, 255, 255), rgb(0, 0, 100));
        fitToWidth(dlg.addLabel(title));
    }
}

// Slot n's row: its bin number, the material with its picker, the amounts.
void addSlot(EditorDialog& dlg, const QFont& font, int n, QLabel* const* total) {
    const int row = 150 + 20 * (n - 1);
    const std::string s = std::to_string(n);
    dlg.addLabel(centredText(row, 10, 29, kEntryHeight, s).coloured(rgb(255, 255, 255), rgb(100, 0, 0)));
    EditorDialog* d = &dlg;
    const std::string aggId = "AGG" + s;
    dlg.addEntry(dlg.entrySpec(row, 40, 90, aggId).validatedBy([d, &font, aggId] {
        PictureEdit* e = d->entry(aggId);
        if (!trim(e->value()).empty()) POPCODE(d, font, 2, e, "FORMULA", false);
        return d->take(aggId);  // a code not in the table stays as typed
    }));
    int col = 130;
    for (const std::string& part : kSlotParts) {
        const std::string field = part + s;
        ControlSpec amount = dlg.entrySpec(row, col, 60, field, std::string(part) == "FEED" ? "999.9" : "999999.99");
        if (std::string(part) == "QTY") {
            amount.validatedBy([d, field, total] {
                d->take(field);
                (*total)->setText(qs(d->editor().formulaTotal()));
                return true;
            });
        }
        dlg.addEntry(amount);
        col += 60;
    }
}

bool runFormulaEditor(QWidget* parent, const QFont& font, CodeEditor& ed) {
    EditorDialog dlg(parent, font, ed, T(ed.isNew() ? "  เพิ่มข้อมูลรหัสสูตรผสม" : "  แก้ไขข้อมูลรหัสสูตรผสมเดิม"), 1000,
                     700);
    dlg.setObjectName(QStringLiteral("formulaEditor"));
    QLabel* total = nullptr;
    addFormulaHeader(dlg);
    addSlotTitles(dlg);
    for (int n = 1; n <= kSlots; ++n) addSlot(dlg, font, n, &total);
    total = dlg.addLabel(label(320, 10, "", 100, kEntryHeight).named("total"));
    dlg.addControls({dlg.saveButton(320, 190), EditorDialog::cancelButton(320, 300)});
    total->setText(qs(ed.formulaTotal()));
    dlg.entry("CODE")->setFocus();
    dlg.exec();
    return dlg.saved();
}

}  // namespace

bool runCodeEditor(QWidget* parent, const QFont& font, int table, bool isNew) {
    CodeEditor ed(table, isNew);
    if (!ed.start()) return false;
    bool saved = false;
    if (table == kFormulaTable) {
        saved = runFormulaEditor(parent, font, ed);
    } else {
        for (const Member& m : members())
            if (m.table == table) saved = runSmallEditor(parent, font, m, ed);
    }
    if (saved && ed.save()) return true;
    ed.cancel();
    return false;
}

}  // namespace mp
