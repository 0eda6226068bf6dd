/*
 * Builds two editing dialogs on KitDialog: the line dialog, which shows a LineDialogModel's entry
 * (formula, amounts, per-slot cost, target and actual) above a browse of the line's batches, and
 * the batch dialog, which edits one batch's per-slot targets and actuals held by a
 * BatchDialogModel. Every field exit and button follows the same path: pull() copies the widgets
 * into the model's entry, a model method runs, then showModel() repaints every widget from the
 * entry. The run functions own each model and dialog, and select a work area once the dialog is
 * gone so the caller finds its table current.
 */
#include "batching/ui/line_dialog.h"

#include <QLabel>

#include "settings/settings.h"
#include "app/users/users.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "batching/ui/lists.h"
#include "batching/ui/order_screen.h"
#include "batching/ui/production_hooks.h"
#include "data/table_access.h"
#include "platform/runtime/text.h"
#include "platform/qtkit/browse.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/numtext.h"

namespace mp {
namespace {

// Width handed to fixedWidth for the formula and unit codes written into their entries.
constexpr int kCodeWidth = 10;

// Layout row of slot n. Slot 1 sits at 65, just under the headers at 45, and each further slot is
// 20 lower, so slot 8 is at 65 + 20 * 7 = 205.
int slotRow(int n) { return 65 + 20 * (n - 1); }

// Base spec the display, header and dialog labels are built from.
ControlSpec labelSpec(int row, int col, int width, const std::string& text) {
    ControlSpec c;
    c.row = row;
    c.col = col;
    c.width = width;
    c.kind = ControlKind::Label;
    c.text = text;
    return c;
}

// A value shown and never edited: black on white.
ControlSpec displaySpec(int row, int col, int width, const std::string& text = "") {
    ControlSpec c = labelSpec(row, col, width, text);
    c.foreground = rgb(0, 0, 0);
    c.background = rgb(255, 255, 255);
    return c;
}

// Column heading on the header row 45, white text on `background`. The dialogs pass blue for the
// line dialog and red for the batch dialog.
ControlSpec headerSpec(int col, int width, const char* text, Colour background) {
    ControlSpec c = labelSpec(45, col, width, T(text));
    c.kind = ControlKind::CenteredText;
    c.foreground = rgb(255, 255, 255);
    c.background = background;
    return c;
}

// Editable field. `picture` is empty for code fields and CFORMAT for amounts and weights, so
// numbers are typed and shown in the same picture that weightText uses.
ControlSpec entrySpec(int row, int col, int width, const std::string& value, const std::string& picture) {
    ControlSpec c;
    c.row = row;
    c.col = col;
    c.width = width;
    c.kind = ControlKind::Entry;
    c.text = value;
    c.picture = picture;
    return c;
}

// Picture button, 40 by 18 units. With `cancel` it gets CancelPictureButton, the kind both dialogs
// give their reject button. A null `tip` leaves the tooltip empty, as for the plan button.
ControlSpec imageSpec(int row, int col, const char* file, const char* tip, std::function<void()> action,
                      bool cancel = false) {
    ControlSpec c;
    c.row = row;
    c.col = col;
    c.width = 40;
    c.height = 18;
    c.kind = cancel ? ControlKind::CancelPictureButton : ControlKind::PictureButton;
    c.text = file;
    c.tooltip = tip ? T(tip) : "";
    c.action = std::move(action);
    return c;
}

// numberIn and showNumber keep a number's round trip through the widgets in the CFORMAT picture.
// Reading uses numberOf on the entry's text; writing uses weightText.
std::string codeText(const std::string& code) { return fixedWidth(code, kCodeWidth); }
double numberIn(const PictureEdit* e) { return numberOf(e->value()); }
void showNumber(PictureEdit* e, double n) { e->setValue(weightText(n)); }

}  // namespace

// ---- the line dialog ----

LineDialog::LineDialog(QWidget* parent, const QFont& font, LineDialogModel& model)
    : KitDialog(parent, T("  รายการบันทึกการทำงาน"), 820, 720, font), m_model(model), m_small(smallFont(font)) {
    // build() must run first, because showModel() writes into the widgets it creates.
    build();
    showModel();
}

void LineDialog::build() {
    // The picture is read once, so every numeric entry built here shares it.
    const std::string format = settings().CFORMAT;
    addControls({labelSpec(5, 10, 48, T("สูตรผสม")), labelSpec(25, 10, 48, T("จำนวนสั่ง")),
                 labelSpec(25, 140, 48, T("หน่วยนับ")), labelSpec(25, 280, 48, T("น้ำหนักรวม"))});
    const Colour blue = rgb(0, 0, 180);
    addControls({headerSpec(10, 68, "รหัสส่วนผสม", blue), headerSpec(80, 123, "ชื่อส่วนผสม", blue),
                 headerSpec(205, 63, "ต้นทุนมาตรฐาน", blue), headerSpec(270, 63, "น้ำหนักสูตร", blue),
                 headerSpec(335, 63, "น้ำหนักจริง", blue)});
    // The formula entry starts as a padded blank. Its exit check runs formulaLeft, which always
    // accepts the exit.
    ControlSpec formula = entrySpec(5, 60, 68, codeText(""), "");
    formula.id = "CDFORMULA";
    formula.valid = [this] { return formulaLeft(); };
    // The cast relies on addControl returning a PictureEdit for an Entry spec. The same holds for
    // every entry cast in this file.
    m_formula = static_cast<PictureEdit*>(addControl(formula));
    m_formulaName = static_cast<QLabel*>(addControl(displaySpec(5, 130, 268)));
    ControlSpec qty = entrySpec(25, 60, 68, weightText(0), format);
    qty.id = "CDQTY";
    qty.valid = [this] { return amountLeft(); };
    m_qty = static_cast<PictureEdit*>(addControl(qty));
    ControlSpec unit = entrySpec(25, 200, 68, codeText(""), "");
    unit.id = "CDUNIT";
    unit.valid = [this] { return unitLeft(); };
    m_unit = static_cast<PictureEdit*>(addControl(unit));
    ControlSpec quantity = entrySpec(25, 330, 68, weightText(0), format);
    quantity.id = "CDQUANTITY";
    m_quantity = static_cast<PictureEdit*>(addControl(quantity));
    // The per-slot rows and the batch list are added before the buttons, so the buttons come after
    // them in creation order.
    buildSlots();
    buildBatches();
    addControls({imageSpec(335, 110, "PopSave.bmp", "บันทึกข้อมูลนี้", [this] { save(); }),
                 imageSpec(335, 180, "PopBat.bmp", nullptr, [this] { plan(); }),
                 imageSpec(335, 250, "PopCan.bmp", "ยกเลิกการทำงาน", [this] { reject(); }, true)});
    m_formula->setFocus();
}

// Slot counts from 1 and is only used by the per-slot fields (Cost, Target, Actual). The four
// header fields ignore it.
PictureEdit* LineDialog::field(LineField f, int slot) const {
    switch (f) {
        case LineField::Formula: return m_formula;
        case LineField::Qty: return m_qty;
        case LineField::Unit: return m_unit;
        case LineField::Quantity: return m_quantity;
        case LineField::Cost: return m_costs[slot - 1];
        case LineField::Target: return m_targets[slot - 1];
        case LineField::Actual: return m_actuals[slot - 1];
    }
    // Reached only for a LineField value the switch does not list.
    return nullptr;
}

void LineDialog::buildSlots() {
    const std::string format = settings().CFORMAT;
    // Each slot row gets a code label and a name label, then cost, target and actual entries at
    // columns 205, 270 and 335.
    for (int n = 1; n <= kSlots; ++n) {
        const int row = slotRow(n);
        m_codes[n - 1] = static_cast<QLabel*>(addControl(displaySpec(row, 10, 68)));
        m_names[n - 1] = static_cast<QLabel*>(addControl(displaySpec(row, 80, 123)));
        struct Column {
            int col;
            const char* id;
            std::array<PictureEdit*, kSlots>* entries;
        };
        // The Column table lets one loop fill all three entry arrays. Each entry's id is
        // production::slotField of its prefix and slot number.
        for (const Column& c : {Column{205, "CDCST", &m_costs}, Column{270, "CDTAR", &m_targets},
                                Column{335, "CDACT", &m_actuals}}) {
            ControlSpec e = entrySpec(row, c.col, 63, weightText(0), format);
            e.id = production::slotField(c.id, n);
            (*c.entries)[n - 1] = static_cast<PictureEdit*>(addControl(e));
        }
    }
    // The labels take the entry height so each row lines up. This runs after all entries exist,
    // because it uses their sizeHint.
    for (int n = 1; n <= kSlots; ++n) m_codes[n - 1]->setFixedHeight(m_costs[n - 1]->sizeHint().height());
    for (int n = 1; n <= kSlots; ++n) m_names[n - 1]->setFixedHeight(m_costs[n - 1]->sizeHint().height());
}

// The line's batches as they stood when the dialog opened: per slot the
// batch's target and actual weight, headed by the material's name.
void LineDialog::buildBatches() {
    // Parented to the dialog, so Qt deletes the model along with it.
    auto* model = new AlignedBrowseModel(workAreas(), "BATCHING", this);
    // Headers are taken by column index, so batchHeaders must hold at least two entries per slot
    // (a target and an actual).
    const std::vector<std::string> headers = m_model.batchHeaders();
    for (int n = 1; n <= kSlots; ++n) {
        // Columns go target then actual for each slot, so slot n's target is column 2(n-1) and its
        // actual is 2(n-1)+1. For example, slot 3's actual is column 5.
        for (const char* kind : {"TARGET", "ACTUAL"}) {
            const std::string field = production::slotField(kind, n);
            const int column = model->columnCount();
            model->addColumn({headers[column],
                              [field] { return Value(weightText(production::number(production::table("BATCHING"), field))); },
                              75});
            model->alignRight(column);
        }
    }
    model->setRowColours([] { return statusColours("BATCHING"); });
    // A new line has no batches: a key no batch carries.
    const std::string key = m_model.batchKey().empty() ? std::string(48, '\x01') : m_model.batchKey();
    // The same key is used as both bounds of the range.
    model->setKeyRange(key, key);
    m_batchModel = model;
    // Placed at row 230, column 10, with a size of 390 by 100 layout units, in the small font.
    m_batches = productionList(this, model, m_small, 230, 10, 390, 100);
    m_batches->setDoubleClick([this] { openBatch(); });
    m_batches->refresh();
}

// Repaints everything from the entry, then re-applies editability, since a model call may have
// changed it.
void LineDialog::showModel() {
    const LineEntry& e = m_model.entry();
    m_formula->setValue(codeText(e.formula));
    m_formulaName->setText(qs(e.formulaName));
    showNumber(m_qty, e.qty);
    m_unit->setValue(codeText(e.unit));
    showNumber(m_quantity, e.quantity);
    for (int n = 1; n <= kSlots; ++n) {
        const SlotEntry& s = e.perSlot[n - 1];
        m_codes[n - 1]->setText(qs(s.agg));
        m_names[n - 1]->setText(qs(s.name));
        showNumber(m_costs[n - 1], s.cost);
        showNumber(m_targets[n - 1], s.target);
        showNumber(m_actuals[n - 1], s.actual);
    }
    showEditable();
}

// Formula, amount, unit and weight only while the line has no batches.
void LineDialog::showEditable() {
    // The four header fields whose editability the model decides.
    const std::pair<PictureEdit*, LineField> fields[] = {{m_formula, LineField::Formula},
                                                         {m_qty, LineField::Qty},
                                                         {m_unit, LineField::Unit},
                                                         {m_quantity, LineField::Quantity}};
    for (const auto& [entry, f] : fields) {
        entry->setEnabled(m_model.editable(f));
        QPalette pal = entry->palette();
        // Copies the active text and base colours into the disabled group, so a locked field reads
        // like an editable one.
        pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Text));
        pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Base));
        entry->setPalette(pal);
    }
}

// The model's editable(Formula) alone decides whether all four header values are copied; the
// per-slot values are always copied. This keeps a locked header from being overwritten by what its
// widgets show.
void LineDialog::pull() {
    LineEntry& e = m_model.entry();
    if (m_model.editable(LineField::Formula)) {
        e.formula = trim(m_formula->value());
        e.qty = numberIn(m_qty);
        e.unit = trim(m_unit->value());
        e.quantity = numberIn(m_quantity);
    }
    for (int n = 1; n <= kSlots; ++n) {
        SlotEntry& s = e.perSlot[n - 1];
        s.cost = numberIn(m_costs[n - 1]);
        s.target = numberIn(m_targets[n - 1]);
        s.actual = numberIn(m_actuals[n - 1]);
    }
}

// The formula field left: the picker (editing off), then CHGFOR.
bool LineDialog::formulaLeft() {
    // pull() runs first so the model sees every other field as typed. The picker may replace the
    // code before the model reacts, and showModel then shows the outcome. Returning true always
    // accepts the exit.
    pull();
    std::string code = m_formula->value();
    pickCodeField(this, 3, code, "DETAIL", false);
    m_model.entry().formula = code;
    m_model.formulaLeft();
    showModel();
    return true;
}

bool LineDialog::amountLeft() {
    // Recomputing after the qty changes works the same way as after the unit changes; both go
    // through amountOrUnitLeft.
    pull();
    m_model.amountOrUnitLeft();
    showModel();
    return true;
}

// The unit field left: the picker (editing off), then CHGUNIT with the
// formula of the line (or the one just picked).
bool LineDialog::unitLeft() {
    pull();
    std::string code = m_unit->value();
    // The picker may move the FORMULA table. Its record is noted and restored afterwards, unless
    // the table is absent or stood at eof, so amountOrUnitLeft works with the line's formula
    // rather than wherever the picker left it.
    xbase::Table* formula = production::table("FORMULA");
    const uint32_t formulaRec = formula ? formula->recNo() : 0;
    const bool formulaEnd = !formula || formula->eof();
    pickCodeField(this, 6, code, "DETAIL", false);
    if (formula && !formulaEnd) formula->goTo(formulaRec);
    m_model.entry().unit = code;
    m_model.amountOrUnitLeft();
    showModel();
    return true;
}

// accept() runs after the model's save returns.
void LineDialog::save() {
    pull();
    m_model.save();
    accept();
}

// The plan may add batches, so the list is refreshed. The header may lock once the line has
// batches, hence showEditable.
void LineDialog::plan() {
    pull();
    m_model.plan();
    m_batches->refresh();
    showEditable();
}

void LineDialog::openBatch() {
    // Without the edit right the call returns quietly and the list stays as it was.
    if (!AUTHCHK(rights::kEditBatch)) return;
    runBatchDialog(this, font(), m_model);
    m_batches->refresh();
}

// The inner scope ends the dialog and the model (after close()) before WDATA is selected. close()
// runs whether the dialog was accepted or cancelled.
void runLineDialog(QWidget* parent, const QFont& font, bool isNew) {
    {
        LineDialogModel model(isNew);
        LineDialog dialog(parent, font, model);
        dialog.exec();
        model.close();
    }
    workAreas().select("WDATA");
}

// ---- the batch dialog ----

BatchDialog::BatchDialog(QWidget* parent, const QFont& font, BatchDialogModel& model)
    : KitDialog(parent, T("  รายการบันทึกรายละเอียดการผสม"), 680, 520, font), m_model(model) {
    // Everything above the slot rows is read-only display. The item is shown through the picture
    // "999999".
    const std::string format = settings().CFORMAT;
    addControls({labelSpec(5, 10, 48, T("สูตรผสม")), labelSpec(25, 10, 48, T("ลำดับที่")),
                 labelSpec(25, 140, 48, "Capacity")});
    const Colour red = rgb(180, 0, 0);
    addControls({headerSpec(10, 68, "รหัสส่วนผสม", red), headerSpec(80, 123, "ชื่อส่วนผสม", red),
                 headerSpec(205, 63, "น้ำหนักสูตร", red), headerSpec(270, 63, "น้ำหนักจริง", red)});
    addControls({displaySpec(5, 60, 68, model.formula()), displaySpec(5, 130, 203, model.formulaName()),
                 displaySpec(25, 60, 68, EditPicture::formatNumber(numberOf(model.item()), "999999")),
                 displaySpec(25, 200, 68, weightText(model.capacity()))});
    // The slot rows use the same row positions as the line dialog. Only target and actual are
    // editable here.
    for (int n = 1; n <= kSlots; ++n) {
        const int row = slotRow(n);
        addControls({displaySpec(row, 10, 68, model.material(n)), displaySpec(row, 80, 123, model.materialName(n))});
        ControlSpec target = entrySpec(row, 205, 63, weightText(model.targets()[n - 1]), format);
        target.id = production::slotField("TARGET", n);
        m_targets[n - 1] = static_cast<PictureEdit*>(addControl(target));
        ControlSpec actual = entrySpec(row, 270, 63, weightText(model.actuals()[n - 1]), format);
        actual.id = production::slotField("ACTUAL", n);
        m_actuals[n - 1] = static_cast<PictureEdit*>(addControl(actual));
    }
    addControls({imageSpec(230, 95, "PopSave.bmp", "บันทึกข้อมูลนี้", [this] { save(); }),
                 imageSpec(230, 190, "PopCan.bmp", "ยกเลิกการทำงาน", [this] { reject(); }, true)});
    // Focus opens on slot 1's target.
    m_targets[0]->setFocus();
}

// Only copies the entries into the model's arrays. Storing them is left to runBatchDialog through
// model.save().
void BatchDialog::save() {
    for (int n = 1; n <= kSlots; ++n) {
        m_model.targets()[n - 1] = numberIn(m_targets[n - 1]);
        m_model.actuals()[n - 1] = numberIn(m_actuals[n - 1]);
    }
    accept();
}

// An invalid model returns false before any dialog is built, and DETAIL is not selected then. The
// && keeps model.save() from running when the dialog is cancelled. DETAIL is selected after every
// dialog that was shown.
bool runBatchDialog(QWidget* parent, const QFont& font, const LineDialogModel& line) {
    BatchDialogModel model(line);
    if (!model.valid()) return false;
    BatchDialog dialog(parent, font, model);
    const bool saved = dialog.exec() == QDialog::Accepted && model.save();
    workAreas().select("DETAIL");
    return saved;
}

}  // namespace mp
