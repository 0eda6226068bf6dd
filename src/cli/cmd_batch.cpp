// mixplant-cli batch set ORDER LINE ITEM [--target N=KG ...] [--actual N=KG ...]:
// corrects the targets and actual weights of one batch, as the batch editor
// does (level 4 of area 1). Neither its status nor its mark changes.

#include <cmath>
#include <limits>

#include "batching/batch_plan.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "cli/production_support.h"
#include "data/helpers.h"

namespace mp::cli {
namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

int usage(const std::string& why) {
    err("mixplant-cli: batch: " + why +
        "\nusage: mixplant-cli batch set ORDER LINE ITEM [--target N=KG ...] [--actual N=KG ...]\n");
    return 2;
}

int runBatch(Context& ctx) {
    if (ctx.args.empty() || ctx.args[0] != "set") return usage("the action is set");
    Options o;
    if (!parseOptions("batch", {ctx.args.begin() + 1, ctx.args.end()}, {}, {"target", "actual"}, o)) return 2;
    double item = 0;
    // A batch number is whole: 1.5 names no batch, and would otherwise
    // land on batch 0001 when turned into four digits.
    if (o.words.size() != 3 || !parseNumber(o.words[2], item) || item < 1 || item > kMaxBatches ||
        item != static_cast<long>(item))
        return usage("give ORDER, LINE and ITEM (a whole number from 1 to 9999)");
    if (!openProduction(ctx, rights::kEditBatch) || !locateOrder(o.words[0]) || !locateLine(o.words[1])) return 1;
    xbase::Table* b = production::table("BATCHING");
    if (!b->seek(currentLineKey() + ZERO(item, kItemWidth))) {
        fail("batch", "the line has no batch " + o.words[2]);
        return 1;
    }
    // Only the slots given are written. The record is locked and read again
    // before they are, so a weight that a run or another user recorded
    // meanwhile in another slot stays as it is.
    SlotWeights targets, actuals;
    targets.fill(kNotGiven);
    actuals.fill(kNotGiven);
    if (!applySlotValues(o.all("target"), targets) || !applySlotValues(o.all("actual"), actuals))
        return usage("--target and --actual take N=KG with N from 1 to 8");
    FieldValues values;
    for (int n = 1; n <= kSlots; ++n) {
        if (!std::isnan(targets[n - 1])) values.push_back({production::slotField("TARGET", n), targets[n - 1]});
        if (!std::isnan(actuals[n - 1])) values.push_back({production::slotField("ACTUAL", n), actuals[n - 1]});
    }
    for (const auto& [name, v] : values)
        if (!production::fits(b, name, v.number())) {
            fail("batch", "a weight does not fit its field; nothing written");
            return 1;
        }
    if (!values.empty() && !production::writeCurrent(b, values)) {
        fail("batch", "the batch could not be written");
        return 1;
    }
    return 0;
}

Registrar reg{"batch", "batch set ORDER LINE ITEM [--target N=KG ...] [--actual N=KG ...]   (area 1, level 4)",
              &runBatch};

}  // namespace
}  // namespace mp::cli
