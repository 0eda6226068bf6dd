/*
 * The order entry screen: seven header entries, the browse of the order's DETAIL lines and a bar
 * of buttons, all driven by an OrderScreenModel. Each button goes through press(), which calls the
 * model and then showModel() to repaint entries, colours, button states, status texts and the
 * lines from the model. Entries are copied back with pullEntries only on save, and the company
 * field's exit check runs the code picker. The screen refuses to close while the model's canClose
 * says no, and runProductionScreen opens the model before the screen and closes it after.
 */
#include "batching/ui/order_screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "settings/settings.h"
#include "app/users/users.h"
#include "batching/lines.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "batching/ui/line_dialog.h"
#include "batching/ui/lists.h"
#include "batching/ui/order_search.h"
#include "batching/ui/production_hooks.h"
#include "data/table_access.h"
#include "devices/device_ops.h"
#include "platform/runtime/text.h"
#include "platform/qtkit/colour.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"

namespace mp {
namespace {

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kBlack = rgb(0, 0, 0);
constexpr Colour kEditing = rgb(200, 255, 200);

// Width of `field` in the table `alias`. It falls back to 10 when the table or the field is
// missing.
int fieldWidth(const char* alias, const char* field) {
    const xbase::Table* t = production::table(alias);
    const int i = t ? t->fieldIndex(field) : -1;
    return i < 0 ? 10 : t->fields()[i].width;
}

// Entry fields keep their colours while disabled.
void paintEntry(QWidget* w, Colour fg, Colour bg) {
    // All three colour groups are set, so an entry keeps the same colours when disabled.
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, toQColor(fg));
        pal.setColor(g, QPalette::Base, toQColor(bg));
    }
    w->setPalette(pal);
}

// The entries of the header, in OrderField order: (row, col, width, field, picture).
struct FieldSpec {
    OrderField field;
    int row, col, width;
    const char* column;
    const char* picture;
};
constexpr FieldSpec kFields[] = {
    {OrderField::Number, 5, 70, 68, "NUMBER", ""},      {OrderField::Date, 5, 200, 68, "DATE", "99/99/9999"},
    {OrderField::Time, 5, 330, 70, "TIME", "99:99:99"}, {OrderField::Company, 25, 70, 68, "COMPANY", "@!"},
    {OrderField::Remark1, 45, 70, 330, "REMARK1", ""},  {OrderField::Remark2, 65, 70, 330, "REMARK2", ""},
    {OrderField::Remark3, 85, 70, 330, "REMARK3", ""},
};

// Pads to the WDATA field's width, so an entry starts as wide as its column.
std::string padded(const std::string& s, const char* column) {
    return fixedWidth(s, static_cast<size_t>(fieldWidth("WDATA", column)));
}

}  // namespace

// Two thirds of the size, in whichever unit the font uses. For example, 18 px becomes 12 and 16 px
// becomes 10 by integer division, never below 1. A 12 pt font becomes 8 pt.
QFont smallFont(const QFont& font) {
    QFont small(font);
    if (font.pixelSize() > 0) small.setPixelSize(std::max(1, font.pixelSize() * 2 / 3));
    else small.setPointSizeF(font.pointSizeF() * 2 / 3);
    if (font.stretch() > 0) small.setStretch(font.stretch());
    return small;
}

OrderScreen::OrderScreen(QWidget* parent, const QFont& font, OrderScreenModel& model)
    : KitDialog(parent, T("  ส่วนบันทึกข้อมูลการทำงาน : ") + settings().CHLINE, 840, 620, font),
      m_model(model),
      m_small(smallFont(font)) {
    QPalette pal = palette();
    // The window colour comes from the CCOLOR setting, read as a colour value.
    pal.setColor(QPalette::Window, toQColor(Colour::fromValue(static_cast<long>(settings().CCOLOR))));
    setPalette(pal);
    setAutoFillBackground(true);
    build();
    showModel();
}

OrderScreen::~OrderScreen() = default;

ControlSpec OrderScreen::pictureButton(int n, const char* file, const char* tip, OrderButton b) {
    ControlSpec c;
    c.row = 280;
    // Button n sits 25 units right of button n-1. The 13 image buttons span columns 45 to 345.
    c.col = 45 + 25 * (n - 1);
    c.width = c.height = 20;
    // Cancelling an entry does not first check the field being left.
    c.kind = b == OrderButton::Cancel ? ControlKind::CancelPictureButton : ControlKind::PictureButton;
    c.text = file;
    c.tooltip = T(tip);
    c.action = [this, b] { press(b); };
    // The id carries the button's enum number.
    c.id = "btn" + std::to_string(static_cast<int>(b));
    return c;
}

void OrderScreen::build() {
    std::vector<ControlSpec> controls;
    auto label = [&](int row, int col, const std::string& text) {
        ControlSpec c;
        c.row = row;
        c.col = col;
        c.width = 50;
        c.kind = ControlKind::Label;
        c.text = text;
        c.foreground = kBlack;
        controls.push_back(c);
    };
    label(5, 20, T("เลขที่"));
    label(5, 170, T("วันที่"));
    label(5, 300, T("เวลา"));
    label(25, 20, T("บริษัท"));
    label(45, 20, settings().CRNAME1);
    label(65, 20, settings().CRNAME2);
    label(85, 20, settings().CRNAME3);
    addControls(controls);
    for (const FieldSpec& f : kFields) {
        ControlSpec c;
        c.row = f.row;
        c.col = f.col;
        c.width = f.width;
        c.kind = ControlKind::Entry;
        c.picture = f.picture;
        // The date gets 10 blanks, the length of its picture "99/99/9999". The others are padded
        // to their WDATA field width.
        c.text = f.field == OrderField::Date ? std::string(10, ' ') : padded("", f.column);
        c.id = f.column;
        // Only the company field has an exit check.
        if (f.field == OrderField::Company) c.valid = [this] { return companyLeft(); };
        m_fields[static_cast<int>(f.field)] = static_cast<PictureEdit*>(addControl(c));
    }
    ControlSpec name;
    name.row = 25;
    name.col = 140;
    name.width = 260;
    name.kind = ControlKind::Label;
    name.foreground = kBlack;
    name.background = kWhite;
    name.id = "CCOMNAME";
    m_companyName = static_cast<QLabel*>(addControl(name));
    // The name label takes the height of the first entry, so it lines up beside the company field.
    m_companyName->setFixedHeight(m_fields[0]->sizeHint().height());
    buildLines();

    struct Push {
        int row;
        const char* text;
        OrderButton button;
    };
    for (const Push& p : {Push{118, "เพิ่ม", OrderButton::AddLine}, Push{140, "ลบ", OrderButton::DeleteLine}}) {
        ControlSpec c;
        c.row = p.row;
        c.col = 402;
        c.width = c.height = 18;
        c.kind = ControlKind::Button;
        c.text = T(p.text);
        c.action = [this, b = p.button] { press(b); };
        auto* w = static_cast<QPushButton*>(addControl(c));
        w->setFont(m_small);
        // m_buttons is indexed by enum value minus 1, the same indexing used by button() and
        // showModel.
        m_buttons[static_cast<int>(p.button) - 1] = w;
    }
    ControlSpec zero;
    zero.row = 200;
    zero.col = 402;
    zero.width = zero.height = 18;
    zero.kind = ControlKind::PictureButton;
    zero.text = "zero.bmp";
    zero.action = [this] { press(OrderButton::Zero); };
    m_buttons[static_cast<int>(OrderButton::Zero) - 1] = static_cast<QPushButton*>(addControl(zero));

    struct Image {
        const char* file;
        const char* tip;
        OrderButton button;
    };
    const Image images[] = {
        {"top.bmp", "ข้อมูลแรกสุด", OrderButton::First},       {"back.bmp", "ข้อมูลก่อนหน้า", OrderButton::Previous},
        {"next.bmp", "ข้อมูลถัดไป", OrderButton::Next},         {"bottom.bmp", "ข้อมูลสุดท้าย", OrderButton::Last},
        {"new.bmp", "บันทึกข้อมูลใหม่", OrderButton::New},      {"edit.bmp", "แก้ไขข้อมูล", OrderButton::Edit},
        {"delete.bmp", "สั่งลบข้อมูลนี้", OrderButton::Delete}, {"search.bmp", "ค้นหาข้อมูล", OrderButton::Search},
        {"save.bmp", "เก็บข้อมูล", OrderButton::Save},          {"cancel.bmp", "ยกเลิกการบันทึก", OrderButton::Cancel},
        {"process.bmp", "สั่งทำการผสม", OrderButton::Mix},      {"print.bmp", "พิมพ์ข้อมูลนี้", OrderButton::Print},
        {"exit.bmp", "ออกจากส่วนนี้", OrderButton::Exit},
    };
    // The pre-increment numbers the image buttons 1 to 13 in the order of `images`.
    int n = 0;
    for (const Image& i : images)
        m_buttons[static_cast<int>(i.button) - 1] =
            static_cast<QPushButton*>(addControl(pictureButton(++n, i.file, i.tip, i.button)));

    struct Status {
        int col, width;
        Colour colour;
        QLabel** label;
    };
    // Status text in dark red at column 5, position text in blue at column 367, both on row 285 in
    // the small font.
    for (const Status& s : {Status{5, 40, rgb(100, 0, 0), &m_status}, Status{367, 50, rgb(0, 0, 200), &m_position}}) {
        ControlSpec c;
        c.row = 285;
        c.col = s.col;
        c.width = s.width;
        c.kind = ControlKind::CenteredText;
        c.foreground = s.colour;
        *s.label = static_cast<QLabel*>(addControl(c));
        (*s.label)->setFont(m_small);
    }
}

void OrderScreen::buildLines() {
    m_linesModel = new AlignedBrowseModel(workAreas(), "DETAIL", this);
    auto* model = static_cast<AlignedBrowseModel*>(m_linesModel);
    auto text = [](const char* alias, const char* field) {
        // Each column reads its table's current record when the row is drawn. The formula name
        // comes from FORMULA wherever that table stands.
        return [alias, field] { return Value(production::trimmedText(production::table(alias), field)); };
    };
    auto weight = [](const char* field) {
        return [field] { return Value(weightText(production::number(production::table("DETAIL"), field))); };
    };
    model->addColumn({T("      รหัสสูตร"), text("DETAIL", "FORMULA"), 120});
    model->addColumn({T("        ชื่อสูตรผสม"), text("FORMULA", "NAME"), 300});
    model->addColumn({T("จำนวนสั่ง     "), weight("QTY"), 100});
    model->addColumn({T("    หน่วยนับ"), text("DETAIL", "UNIT"), 100});
    model->addColumn({T("น้ำหนัก    "), weight("QUANTITY"), 100});
    // Columns 2 and 4 are the weights QTY and QUANTITY.
    model->alignRight(2);
    model->alignRight(4);
    model->setRowColours([] { return statusColours("DETAIL"); });
    m_lines = productionList(this, m_linesModel, m_small, 110, 20, 380, 160);
    m_lines->setDoubleClick([this] {
        // A double click opens the line only when the model allows it.
        if (m_model.linesOpenDialog()) openLine(false);
    });
}

QPushButton* OrderScreen::button(OrderButton b) const { return m_buttons[static_cast<int>(b) - 1]; }

PictureEdit* OrderScreen::field(OrderField f) const { return m_fields[static_cast<int>(f)]; }

void OrderScreen::showEntries() {
    const OrderHeader& h = m_model.entry();
    // Values go into m_fields[i] by position, so their order must follow OrderField's numeric
    // values.
    const std::string values[] = {padded(h.number, "NUMBER"),  h.date.toText(),          padded(h.time, "TIME"),
                                  padded(h.company, "COMPANY"), padded(h.remark1, "REMARK1"),
                                  padded(h.remark2, "REMARK2"), padded(h.remark3, "REMARK3")};
    for (int i = 0; i < 7; ++i) m_fields[i]->setValue(values[i]);
    m_companyName->setText(qs(trim(m_model.companyName())));
}

// Browsing: every header field black on white; entering: the enabled ones
// black on light green.
void OrderScreen::colourEntries() {
    for (const FieldSpec& f : kFields) {
        PictureEdit* e = field(f.field);
        const bool on = m_model.enabled(f.field);
        e->setEnabled(on);
        paintEntry(e, kBlack, on ? kEditing : kWhite);
    }
}

void OrderScreen::showModel() {
    showEntries();
    colourEntries();
    m_status->setText(qs(m_model.statusText()));
    m_position->setText(qs(m_model.positionText()));
    // Button b's widget is at m_buttons[b - 1], matching the indexing in build().
    for (int b = 1; b <= kOrderButtons; ++b) m_buttons[b - 1]->setEnabled(m_model.enabled(static_cast<OrderButton>(b)));
    // The lines of the shown order (blank key past the last order), the first highlighted.
    const std::string order = fixedWidth(currentOrderKey(), 24);
    // The key is padded to 24 and used as both bounds of the range.
    m_linesModel->setKeyRange(order, order);
    m_lines->refresh();
}

void OrderScreen::pullEntries() {
    OrderHeader& h = m_model.entry();
    h.number = trim(field(OrderField::Number)->value());
    // The date is rebuilt from the entry's text through Date::parse.
    h.date = Date::parse(field(OrderField::Date)->value());
    h.time = field(OrderField::Time)->value();
    h.company = field(OrderField::Company)->value();
    h.remark1 = field(OrderField::Remark1)->value();
    h.remark2 = field(OrderField::Remark2)->value();
    h.remark3 = field(OrderField::Remark3)->value();
}

// Leaving the company field: the picker, then the name of the code now in
// the field. The field is always accepted.
bool OrderScreen::companyLeft() {
    // While browsing, the exit is accepted without the picker.
    if (m_model.orderStep() == OrderStep::Browsing) return true;
    std::string code = field(OrderField::Company)->value();
    pickCodeField(this, 1, code, "WDATA", true);
    // The picked code is written back padded to the COMPANY width before the model reacts to it.
    field(OrderField::Company)->setValue(padded(code, "COMPANY"));
    m_model.entry().company = code;
    m_model.companyLeft();
    m_companyName->setText(qs(trim(m_model.companyName())));
    return true;
}

void OrderScreen::press(OrderButton b) {
    MP_CALL_LEVEL("PROCESS");
    switch (b) {
        case OrderButton::First: m_model.move(4); break;
        case OrderButton::Previous: m_model.move(2); break;
        case OrderButton::Next: m_model.move(1); break;
        case OrderButton::Last: m_model.move(3); break;
        case OrderButton::New:
        case OrderButton::Edit: {
            // New always starts. Edit may be refused, and then no field gets focus. showModel has
            // already run, so the return skips the one at the end.
            const bool started = b == OrderButton::New ? (m_model.beginNew(), true) : m_model.beginEdit();
            showModel();
            if (started) field(OrderField::Company)->setFocus();
            return;
        }
        case OrderButton::Delete: m_model.deleteOrRestore(); break;
        case OrderButton::Search: search(); break;
        case OrderButton::Save:
            // The field being left is validated first, as a click on the button does.
            button(OrderButton::Save)->setFocus();
            // Entries are read only after the focus move has run the exit check, so a code just
            // picked is included.
            pullEntries();
            m_model.save();
            break;
        case OrderButton::Cancel: m_model.cancel(); break;
        case OrderButton::Mix:
            // Mix and Print may change records, so the model redisplays before the repaint.
            runMix(this);
            m_model.display();
            break;
        case OrderButton::Print:
            runPrint(this);
            m_model.display();
            break;
        // accept() closes without asking canClose, which reject and closeEvent do.
        case OrderButton::Exit: accept(); return;
        case OrderButton::AddLine: openLine(true); return;
        case OrderButton::DeleteLine: deleteLine(); return;
        case OrderButton::Zero: IOZERO(); return;
    }
    showModel();
}

void OrderScreen::openLine(bool isNew) {
    if (isNew && !AUTHCHK(rights::kAddLine)) return;
    // The highlighted line is the current DETAIL record.
    if (!isNew && m_lines->highlightedRow() >= 0) m_linesModel->positionAt(m_lines->highlightedRow());
    runLineDialog(this, font(), isNew);
    m_model.display();
    showModel();
}

void OrderScreen::deleteLine() {
    if (!AUTHCHK(rights::kDeleteLine)) return;
    // With no highlighted line there is nothing to delete.
    if (m_lines->highlightedRow() < 0) return;
    m_linesModel->positionAt(m_lines->highlightedRow());
    DETDEL();
    m_model.display();
    showModel();
}

void OrderScreen::search() {
    runOrderSearch(this, font());
    m_model.display();
}

void OrderScreen::reject() {
    // Escape and the dialog's reject close only when the model allows it.
    if (m_model.canClose()) KitDialog::reject();
}

void OrderScreen::closeEvent(QCloseEvent* e) {
    if (m_model.canClose()) return KitDialog::closeEvent(e);
    // A window close is refused the same way.
    e->ignore();
}

void runProductionScreen(QWidget* parent, const QFont& font, int level) {
    OrderScreenModel model(level);
    // If the model fails to open, no screen is shown. The inner scope ends the screen before
    // model.close().
    if (!model.open()) return;
    {
        OrderScreen screen(parent, font, model);
        screen.exec();
    }
    model.close();
}

}  // namespace mp
