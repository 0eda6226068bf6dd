/*
 * Splits an order line's total weight into numbered batches of its formula's capacity and appends
 * the BATCHING records that are missing for them, and writes an edited batch's slot weights back.
 * planBatches reads the current DETAIL line, finds the line's FORMULA record, gathers PlanFigures
 * and checks batchCount before it asks the operator, locks the line and appends splitLine's shares
 * through appendMissing. Every exit passes through finish, so BATCHING is selected afterwards
 * whatever happened. All splitting arithmetic runs in whole hundredths of a kilogram.
 */
#include "batching/batch_plan.h"

#include <cmath>

#include "settings/settings.h"
#include "batching/production_records.h"
#include "data/helpers.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

using production::number;
using production::slotField;
using production::text;

// Rounds to the nearest hundredth, so 1600 kg becomes 160000 and 0.004 kg becomes 0, which
// planBatches treats as no weight.
long long hundredths(double kg) { return std::llround(kg * 100); }
double kilograms(long long h) { return static_cast<double>(h) / 100; }

std::string planTitle() { return T("  ส่วนบันทึกคำสั่งผลิต"); }

// The line's total weight as the field stores it, trimmed ("1600.00").
std::string storedQuantity(const xbase::Table* detail) {
    // A table without a QUANTITY field gives an empty text instead of a read at a negative index.
    const int i = detail->fieldIndex("QUANTITY");
    return i < 0 ? "" : trim(detail->record().raw(i));
}

bool operatorAgrees(const xbase::Table* detail) {
    // The question shows the formula code and the weight as stored, not as the double rounds it.
    const std::string text = T("เริ่มกำหนดปริมาณการผสม") + "\r\n\r\n" + T("สูตรผสม:") +
                             production::trimmedText(detail, "FORMULA") + "\r\n\r\n" + T("จำนวน ") +
                             storedQuantity(detail) + " Kg. ?";
    return operatorUi().yesNo(text, planTitle());
}

// The line's formula: the FORMULA record the table stands on when it is the
// line's, else the one its code finds (none: the end of the table).
void standOnFormula(xbase::Table* formula, const std::string& code) {
    // When FORMULA already stands on a record with the line's code, no seek is made and that
    // record is kept.
    if (!formula->eof() && production::text(formula, "CODE") == code) return;
    formula->seek(code);
    if (!formula->found()) {
        // A failed seek becomes the end of the table, so the caller's single eof() test covers
        // every miss.
        formula->goPastEnd();
    }
}

PlanFigures figuresOf(const xbase::Table* detail, const xbase::Table* formula) {
    PlanFigures f;
    f.quantity = number(detail, "QUANTITY");
    f.capacity = number(formula, "CAPACITY");
    // Slot n (1 to kSlots) is stored at array index n - 1.
    for (int n = 1; n <= kSlots; ++n) {
        f.lineTargets[n - 1] = number(detail, slotField("TARGET", n));
        f.formulaQty[n - 1] = number(formula, slotField("QTY", n));
    }
    return f;
}

// Appends the batches of `plan` whose numbers are missing; returns how many.
int appendMissing(const std::vector<BatchShare>& plan, const std::string& lineKey, const xbase::Table* detail,
                  xbase::Table* batching) {
    int appended = 0;
    const Date docDate = production::date(detail, "DOC_DATE");
    for (const BatchShare& b : plan) {
        // ZERO pads the batch number to the ITEM width, so batch 3 is sought as lineKey + "0003",
        // the same form finish seeks for "0001".
        const std::string item = ZERO(b.item, kItemWidth);
        // An existing number is skipped and never rewritten, which is why a second run appends
        // nothing.
        if (batching->seek(lineKey + item)) continue;  // kept as it is, marked or not
        // A failed seek stops the loop; the count of records appended so far is still returned.
        if (batching->failed()) break;  // damage (reported): the miss proves nothing
        // lineKey is split back at kIndentWidth into the two key fields it was built from.
        FieldValues values = {{"INDENT", lineKey.substr(0, kIndentWidth)},
                              {"INDENT2", lineKey.substr(kIndentWidth)},
                              {"ITEM", item},
                              {"DOC_DATE", docDate},
                              {"DATE", dayClock().today()},
                              {"TIME", production::clockTime()},
                              {"STAFF", settings().CUSER},
                              {"STAT", std::string(1, status::kBatchPlanned)}};
        for (int n = 1; n <= kSlots; ++n) {
            values.push_back({slotField("TARGET", n), b.targets[n - 1]});
            // A new batch starts with no actual weight in any slot.
            values.push_back({slotField("ACTUAL", n), 0.0});
        }
        // Only appends that succeed are counted.
        if (production::appendRecord(batching, values)) ++appended;
    }
    return appended;
}

// Step 5: BATCHING selected, on the line's first batch when there is one.
void finish(xbase::Table* batching, const std::string& lineKey) {
    // The selection is made even when BATCHING is not open; the seek only when it is.
    workAreas().select("BATCHING");
    if (batching) batching->seek(lineKey + "0001");
}

}  // namespace

// Ceiling division in hundredths: 1600 kg at capacity 500 gives (160000 + 49999) / 50000 = 4
// batches.
long batchCount(const PlanFigures& f) {
    const long long weight = hundredths(f.quantity);
    // The weight is tested first, so a zero weight with a zero capacity gives 0, not -1.
    if (weight <= 0) return 0;
    const long long capacity = hundredths(f.capacity);
    if (capacity <= 0) return -1;
    const long long count = (weight + capacity - 1) / capacity;
    // Any count above the limit returns the single value kMaxBatches + 1.
    return count > kMaxBatches ? kMaxBatches + 1 : static_cast<long>(count);
}

std::vector<BatchShare> splitLine(const PlanFigures& f) {
    std::vector<BatchShare> plan;
    const long count = batchCount(f);
    // The count check also guarantees a positive capacity, so the loop below ends.
    if (count < 1 || count > kMaxBatches) return plan;
    long long remaining = hundredths(f.quantity);
    const long long capacity = hundredths(f.capacity);
    std::array<long long, kSlots> left{};
    for (int n = 0; n < kSlots; ++n) left[n] = hundredths(f.lineTargets[n]);
    // One batch per capacity step: with 160000 remaining and 50000 capacity the loop runs four
    // times.
    for (int k = 1; remaining > 0; ++k) {
        remaining = remaining > capacity ? remaining - capacity : 0;
        BatchShare b;
        b.item = k;
        for (int n = 0; n < kSlots; ++n) {
            const long long q = hundredths(f.formulaQty[n]);
            // Each slot takes the formula's amount or what is left of the line's target, whichever
            // is smaller: targets 640 and 960 against formula amounts 200 and 300 give three
            // batches of 200/300 and a last one of 40/60.
            const long long t = left[n] > q ? q : left[n];
            left[n] -= t;
            b.targets[n] = kilograms(t);
        }
        plan.push_back(b);
    }
    return plan;
}

PlanOutcome planBatches(bool silent) {
    xbase::Table* detail = production::table("DETAIL");
    xbase::Table* formula = production::table("FORMULA");
    xbase::Table* batching = production::table("BATCHING");
    PlanOutcome out;
    // The result keeps its default, NoLine.
    if (!detail || !formula || !batching || detail->eof()) {
        finish(batching, "");
        return out;
    }
    const std::string lineKey = text(detail, "INDENT") + text(detail, "INDENT2");
    const std::string code = text(detail, "FORMULA");
    if (trim(code).empty() || hundredths(number(detail, "QUANTITY")) == 0) {
        out.result = PlanResult::NothingToPlan;
        finish(batching, lineKey);
        return out;
    }
    standOnFormula(formula, code);
    if (formula->eof()) {
        out.result = PlanResult::UnknownFormula;
        operatorUi().alert(T("ไม่พบรหัสสูตรผสม ") + trim(code) + T(" ไม่สามารถแบ่งการผสมได้"),
                           planTitle());
        finish(batching, lineKey);
        return out;
    }
    const PlanFigures figures = figuresOf(detail, formula);
    const long count = batchCount(figures);
    if (count < 0 || count > kMaxBatches) {
        out.result = count < 0 ? PlanResult::BadCapacity : PlanResult::TooManyBatches;
        operatorUi().alert(count < 0 ? T("ขนาดเครื่องชั่งของสูตรผสมต้องมากกว่า 0 ไม่สามารถแบ่งการผสมได้")
                                     : T("จำนวนครั้งที่ผสมเกิน 9999 ครั้ง ไม่สามารถแบ่งการผสมได้"),
                           planTitle());
        finish(batching, lineKey);
        return out;
    }
    // With silent set no question is asked and planning goes on directly.
    if (!silent && !operatorAgrees(detail)) {
        out.result = PlanResult::Declined;
        finish(batching, lineKey);
        return out;
    }
    // The line's own lock keeps a second planner of this line waiting until
    // every number of this plan is there.
    workAreas().select("DETAIL");
    // The lock is taken before the split and the appends and is released only after the last
    // append.
    REC_LOCK(0);
    const std::vector<BatchShare> plan = splitLine(figures);
    out.result = PlanResult::Planned;
    // Counts the whole plan, including numbers that already existed.
    out.batches = static_cast<int>(plan.size());
    out.appended = appendMissing(plan, lineKey, detail, batching);
    // Released before finish changes the selection.
    detail->unlockAll();
    finish(batching, lineKey);
    return out;
}

bool BATCHK(bool silent) {
    MP_CALL_LEVEL("BATCHK");
    // The outcome is discarded; callers of BATCHK see only true.
    planBatches(silent);
    return true;
}

bool saveBatch(const SlotWeights& targets, const SlotWeights& actuals) {
    xbase::Table* batching = production::table("BATCHING");
    if (!batching || batching->eof()) return false;
    FieldValues values;
    for (int n = 1; n <= kSlots; ++n) {
        values.push_back({slotField("TARGET", n), targets[n - 1]});
        values.push_back({slotField("ACTUAL", n), actuals[n - 1]});
    }
    // All sixteen values are checked before anything is written, so one value too wide leaves the
    // record unchanged.
    for (const auto& [name, v] : values)
        if (!production::fits(batching, name, v.number())) return false;
    return production::writeCurrent(batching, values);
}

}  // namespace mp
