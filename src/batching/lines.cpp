/*
 * Edits the order lines kept in DETAIL. loadLine copies the current record, or the blank record
 * past the end for a new line, into a LineEntry. CHGFOR and CHGUNIT refill the slots and recompute
 * their targets from whatever FORMULA and UNIT records the tables stand on. FORSAVE checks the
 * entry and then either appends a new record or rewrites the current one. Each refusal shows a
 * message and writes nothing. DETDEL works through the yes/no dialog and always leaves WDATA
 * selected, so callers must not expect DETAIL to stay selected.
 */
#include "batching/lines.h"

#include <cmath>

#include "settings/settings.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

using production::number;
using production::slotField;
using production::table;
using production::text;

// Name and cost of material `code` from RAWMAT (blank and 0 when absent).
void material(const std::string& code, std::string& name, double& cost) {
    xbase::Table* rawmat = table("RAWMAT");
    // Cleared first, so a blank code, a missing RAWMAT or a code not found all yield a blank name
    // and a cost of 0.
    name.clear();
    cost = 0;
    if (!rawmat || trim(code).empty()) return;
    if (rawmat->seek(fixedWidth(code, 10))) {
        name = text(rawmat, "NAME");
        cost = number(rawmat, "COST");
    }
}

void computeTargets(LineEntry& e, const xbase::Table* formula) {
    const double capacity = number(formula, "CAPACITY");
    for (int n = 1; n <= kSlots; ++n)
        e.perSlot[n - 1].target = lineTarget(number(formula, slotField("QTY", n)), e.quantity, capacity);
}

void incomplete() {
    operatorUi().message(T("ข้อมูลไม่ครบถ้วน") + "\r\n" + T("ไม่สามารถบันทึกได้ !"),
                         T("  ส่วนบันทึกรายการสั่งผสม"));
}

FieldValues lineValues(const LineEntry& e, Date docDate) {
    FieldValues v = {{"DOC_DATE", docDate}, {"FORMULA", e.formula}, {"QTY", e.qty},
                     {"UNIT", e.unit},      {"QUANTITY", e.quantity}};
    for (int n = 1; n <= kSlots; ++n) {
        const SlotEntry& s = e.perSlot[n - 1];
        v.push_back({slotField("AGG", n), s.agg});
        v.push_back({slotField("TARGET", n), s.target});
        v.push_back({slotField("ACTUAL", n), s.actual});
        v.push_back({slotField("COST", n), s.cost});
    }
    return v;
}

void refuse(const char* why) {
    operatorUi().message(T(why) + "\r\n" + T("ไม่สามารถบันทึกได้ !"), T("  ส่วนบันทึกรายการสั่งผสม"));
}

// Every value fits its field as it is: a number within its width, a text
// (a code typed too long) never cut. Told otherwise.
bool valuesFit(const xbase::Table* detail, const FieldValues& values) {
    for (const auto& [name, v] : values) {
        if (v.isNumber() && !production::fits(detail, name, v.number())) {
            refuse("ตัวเลขเกินขนาดของช่องข้อมูล");
            return false;
        }
        if (v.isText() && !production::fitsText(detail, name, v.text())) {
            refuse("ข้อความยาวเกินขนาดของช่องข้อมูล");
            return false;
        }
    }
    return true;
}

// Compares money and weights at two decimals, so 10.0 and 10.000001 (both 1000 hundredths) do not
// count as a change.
long long hundredths(double n) { return std::llround(n * 100); }

// A line with batches keeps the formula, amount, unit and total weight its
// batches were planned from; costs, targets and actual weights may change.
bool plannedFieldsKept(const xbase::Table* detail, const LineEntry& e) {
    // A line without batch records has nothing planned from it, so every field may change.
    if (lineBatches(currentLineKey()).empty()) return true;
    const bool kept = trim(e.formula) == production::trimmedText(detail, "FORMULA") &&
                      trim(e.unit) == production::trimmedText(detail, "UNIT") &&
                      hundredths(e.qty) == hundredths(number(detail, "QTY")) &&
                      hundredths(e.quantity) == hundredths(number(detail, "QUANTITY"));
    if (!kept)
        operatorUi().message(T("รายการนี้แบ่งการผสมแล้ว") + "\r\n" +
                                 T("ไม่สามารถแก้ไขสูตรผสม จำนวนสั่ง หน่วยนับ หรือน้ำหนักรวมได้ !"),
                             T("  ส่วนบันทึกรายการสั่งผสม"));
    return kept;
}

// A line key of the order that neither a batch nor a line of it carries.
std::string newLineKey(const std::string& order, xbase::Table* detail) {
    for (;;) {
        std::string key = INDENT2(order);
        // The seek moves DETAIL's record pointer while it tests each candidate. The loop ends only
        // once the order plus the drawn key is absent from DETAIL.
        if (!detail->seek(order + key)) return key;
    }
}

}  // namespace

double lineTarget(double formulaQty, double quantity, double capacity) {
    // An exact zero test. Any nonzero capacity divides, however small it is.
    return capacity == 0 ? 0 : formulaQty * quantity / capacity;
}

LineEntry loadLine(bool isNew) {
    xbase::Table* detail = table("DETAIL");
    LineEntry e;
    if (!detail) return e;
    workAreas().select("DETAIL");
    if (isNew) {
        // Fields are then read from the blank record, so a new entry starts empty and at zero.
        detail->goPastEnd();
    }
    e.formula = text(detail, "FORMULA");
    e.qty = number(detail, "QTY");
    e.unit = text(detail, "UNIT");
    e.quantity = number(detail, "QUANTITY");
    const xbase::Table* formula = table("FORMULA");
    // The name is taken from FORMULA's current record only for an existing line and only when
    // FORMULA is not at its end. Otherwise it stays blank.
    e.formulaName = !isNew && formula && !formula->eof() ? text(formula, "NAME") : "";
    for (int n = 1; n <= kSlots; ++n) {
        SlotEntry& s = e.perSlot[n - 1];
        s.agg = text(detail, slotField("AGG", n));
        double ignored = 0;
        // The cost is read and dropped, so the line keeps the COST it stored rather than today's
        // RAWMAT price.
        material(s.agg, s.name, ignored);
        s.target = number(detail, slotField("TARGET", n));
        s.actual = number(detail, slotField("ACTUAL", n));
        s.cost = number(detail, slotField("COST", n));
    }
    e.hadBatches = !isNew && !lineBatches(currentLineKey()).empty();
    return e;
}

void CHGFOR(LineEntry& e) {
    const xbase::Table* formula = table("FORMULA");
    e.formulaName = text(formula, "NAME");
    for (int n = 1; n <= kSlots; ++n) {
        SlotEntry& s = e.perSlot[n - 1];
        s.agg = text(formula, slotField("AGG", n));
        // Unlike loadLine, this takes each slot's current cost from RAWMAT.
        material(s.agg, s.name, s.cost);
    }
    computeTargets(e, formula);
}

void CHGUNIT(LineEntry& e) {
    xbase::Table* unit = table("UNIT");
    const bool found = unit && unit->seek(fixedWidth(e.unit, 10));
    // Example: qty 3 in a unit whose QTY is 25 gives 75 kg. An unknown unit gives 0, which FORSAVE
    // then refuses as incomplete.
    e.quantity = found ? e.qty * number(unit, "QTY") : 0;
    computeTargets(e, table("FORMULA"));
}

bool FORSAVE(bool isNew, const LineEntry& e) {
    if (trim(e.formula).empty() || e.qty == 0 || trim(e.unit).empty() ||
        e.quantity == 0) {
        incomplete();
        return false;
    }
    xbase::Table* detail = table("DETAIL");
    const std::string order = currentOrderKey();
    // An edit needs DETAIL standing on a record, and a new line needs an order key to file it
    // under.
    if (!detail || (isNew && trim(order).empty()) || (!isNew && detail->eof())) {
        incomplete();
        return false;
    }
    FieldValues values = lineValues(e, production::date(table("WDATA"), "DATE"));
    // Both checks run before DETAIL is selected or touched, so a refusal leaves the record as it
    // was.
    if (!valuesFit(detail, values)) return false;
    if (!isNew && !plannedFieldsKept(detail, e)) return false;
    workAreas().select("DETAIL");
    if (isNew) {
        // The whole line in one append: no half-made line if anything stops.
        FieldValues created = {{"INDENT", order},
                               {"INDENT2", newLineKey(order, detail)},
                               {"DATE", dayClock().today()},
                               {"TIME", production::clockTime()},
                               {"STAFF", settings().CUSER}};
        // Creation fields come first, then the dialog's values, and all go into the one record.
        created.insert(created.end(), values.begin(), values.end());
        return production::appendRecord(detail, created);
    }
    return production::writeCurrent(detail, values);
}

bool DETDEL() {
    xbase::Table* detail = table("DETAIL");
    bool changed = false;
    if (detail && !detail->eof()) {
        // The record's deletion mark decides both the question asked and whether the call marks or
        // restores the line.
        const bool marked = detail->deleted();
        const std::string question =
            marked ? T("คุณต้องการยกเลิกการลบรายการนี้ ?") : T("คุณต้องการสั่งลบรายการนี้ ?");
        if (operatorUi().yesNo(question, T("  ส่วนบันทึกข้อมูลการทำงาน")))
            changed = markLineWithBatches(!marked);
    }
    // Selected even when nothing was asked or nothing changed.
    workAreas().select("WDATA");
    return changed;
}

MarkOutcome markLineAsAsked(bool mark) { return markAsAsked(table("DETAIL"), mark, DETDEL); }

}  // namespace mp
