// mixplant-cli line: the lines of an order, as the line dialog keeps them.
//   line add ORDER --formula F --qty Q --unit U [--plan]   prints the line key
//   line edit ORDER LINE [--formula F] [--qty Q] [--unit U] [--weight KG]
//             [--cost N=X]... [--target N=KG]... [--actual N=KG]...
//   line show ORDER LINE | line delete ORDER LINE | line restore ORDER LINE
// LINE is the line's place in the order (from 1) or its key. Adding needs
// level 3 of area 1, deleting and restoring level 5, showing and editing
// level 1 (the orders screen opens a line with a double click, without a
// check of its own). After saving, the batch plan is offered: planned with
// --plan (add) or --yes. Edit goes through the line dialog's model field by
// field, in the dialog's order: a formula loads its materials and targets,
// an amount or a unit recomputes the total weight and the targets, a
// weight typed by hand changes neither; a line that has batches keeps its
// formula, amount, unit and weight (refused with the line dialog's message).

#include "batching/batch_plan.h"
#include "batching/line_dialog_model.h"
#include "batching/lines.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "cli/production_support.h"
#include "data/catalogue.h"
#include "masterdata/codes.h"

namespace mp::cli {
namespace {

constexpr int kRunTimeError = 3;  // the display's upkeep reported an error; the rest was shown

int usage(const std::string& why) {
    err("mixplant-cli: line: " + why +
        "\nusage: mixplant-cli line add ORDER --formula F --qty Q --unit U [--plan]\n"
        "       mixplant-cli line edit ORDER LINE [--formula F] [--qty Q] [--unit U] [--weight KG]\n"
        "                  [--cost N=X]... [--target N=KG]... [--actual N=KG]...\n"
        "       mixplant-cli line show|delete|restore ORDER LINE\n");
    return 2;
}

struct CodeOption {
    const char* option;
    int table;        // code table number
    const char* field;  // the DETAIL field that keeps it
};
constexpr CodeOption kFormula{"formula", 3, "FORMULA"};
constexpr CodeOption kUnit{"unit", 6, "UNIT"};

// A code typed for the line, as its picker takes it: never cut to the
// field, and a marked code refused. An unknown code stays as typed and its
// table stands past its end.
bool takeCode(const CodeOption& c, const Options& o, std::string& code) {
    const std::string typed = upper(o.value(c.option));
    if (!fitsField("line", c.option, "DETAIL", c.field, trim(typed))) return false;
    code = typed;
    return pickCode(c.table, code) != PickResult::Marked;
}

// The formula the line's targets come from stands in FORMULA: the line's own.
void standOnLineFormula(const LineEntry& e) {
    production::table("FORMULA")->seek(fixedWidth(e.formula, 10));
}

int lineAdd(Context& ctx, const Options& o) {
    double qty = 0;
    if (!o.has("formula") || !o.has("unit") || !o.has("qty")) return usage("--formula, --qty and --unit are needed");
    if (!parseNumber(o.value("qty"), qty)) return usage("--qty needs a number");
    if (!openProduction(ctx, rights::kAddLine) || !locateOrder(o.words[0])) return 1;
    LineDialogModel line(true);
    LineEntry& e = line.entry();
    if (!takeCode(kFormula, o, e.formula)) return 1;
    line.formulaLeft();
    e.qty = qty;
    if (!takeCode(kUnit, o, e.unit)) return 1;
    standOnLineFormula(e);
    line.amountOrUnitLeft();
    if (!FORSAVE(true, e)) return 1;
    out(production::text(production::table("DETAIL"), "INDENT2") + "\n");
    const PlanOutcome plan = planBatches(o.flag("plan"));
    if (plan.result == PlanResult::Planned)
        out("planned " + std::to_string(plan.batches) + " batches, " + std::to_string(plan.appended) + " new\n");
    else if (plan.result != PlanResult::Declined && plan.result != PlanResult::NothingToPlan)
        out("saved, not planned\n");  // the line stands: a retry would add it twice
    return 0;
}

// The options of `line edit` onto the dialog's values, field by field as the
// operator would leave them. False (after the message) when one is refused.
bool editLine(LineDialogModel& line, const Options& o) {
    LineEntry& e = line.entry();
    double n = 0;
    if (o.has("formula")) {
        if (!takeCode(kFormula, o, e.formula)) return false;
        line.formulaLeft();
    }
    if (o.has("qty")) {
        if (!parseNumber(o.value("qty"), n)) return fail("line", "--qty needs a number"), false;
        e.qty = n;
        if (!o.has("formula")) standOnLineFormula(e);
        line.amountOrUnitLeft();
    }
    if (o.has("unit")) {
        if (!takeCode(kUnit, o, e.unit)) return false;
        if (!o.has("formula")) standOnLineFormula(e);
        line.amountOrUnitLeft();
    }
    if (o.has("weight")) {
        if (!parseNumber(o.value("weight"), n)) return fail("line", "--weight needs a number"), false;
        e.quantity = n;
    }
    struct SlotOption {
        const char* option;
        double SlotEntry::*member;
    };
    for (const SlotOption& s : {SlotOption{"cost", &SlotEntry::cost}, SlotOption{"target", &SlotEntry::target},
                                SlotOption{"actual", &SlotEntry::actual}}) {
        std::array<double, kSlots> values{};
        for (int i = 0; i < kSlots; ++i) values[i] = e.perSlot[i].*s.member;
        if (!applySlotValues(o.all(s.option), values))
            return fail("line", std::string("--") + s.option + " takes N=X with N from 1 to 8"), false;
        for (int i = 0; i < kSlots; ++i) e.perSlot[i].*s.member = values[i];
    }
    return true;
}

int lineEdit(Context& ctx, const Options& o) {
    if (!openProduction(ctx, rights::kProductionScreen) || !locateOrder(o.words[0])) return 1;
    bool reported = false;
    upkeepOrderLines(&reported);
    if (!locateLine(o.words[1])) return 1;
    LineDialogModel line(false);
    if (!editLine(line, o)) return 1;
    bool saved = false;
    line.save(&saved);
    line.close();
    if (!saved) return 1;
    return reported ? kRunTimeError : 0;
}

void printBatches(const std::string& lineKey) {
    xbase::Table* b = production::table("BATCHING");
    out("ITEM\tDELETED\tSTAT\tDATE\tTIME\tTARGET1..8\tACTUAL1..8\n");
    for (uint32_t rec : lineBatches(lineKey)) {
        b->goTo(rec);
        std::string row = production::text(b, "ITEM") + "\t" + (b->deleted() ? "*" : "") + "\t" +
                          production::text(b, "STAT") + "\t" + production::date(b, "DATE").toText() + "\t" +
                          production::text(b, "TIME");
        for (const char* kind : {"TARGET", "ACTUAL"}) {
            row += "\t";
            for (int n = 1; n <= kSlots; ++n)
                row += (n > 1 ? " " : "") + kg(production::number(b, production::slotField(kind, n)));
        }
        out(row + "\n");
    }
}

int lineShow(Context& ctx, const Options& o) {
    if (!openProduction(ctx, rights::kProductionScreen) || !locateOrder(o.words[0])) return 1;
    bool reported = false;
    upkeepOrderLines(&reported);
    if (!locateLine(o.words[1])) return 1;
    const xbase::Table* d = production::table("DETAIL");
    const std::string key = currentLineKey();
    out("KEY\t" + production::text(d, "INDENT2") + "\nDELETED\t" + (d->deleted() ? "*" : "") + "\nFORMULA\t" +
        production::trimmedText(d, "FORMULA") + "\nQTY\t" + kg(production::number(d, "QTY")) + "\nUNIT\t" +
        production::trimmedText(d, "UNIT") + "\nQUANTITY\t" + kg(production::number(d, "QUANTITY")) +
        "\nSTATUS\t" + lineStatusText(production::text(d, "STAT")) + "\nSLOT\tMATERIAL\tCOST\tTARGET\tACTUAL\n");
    for (int n = 1; n <= kSlots; ++n)
        out(std::to_string(n) + "\t" + production::trimmedText(d, production::slotField("AGG", n)) + "\t" +
            kg(production::number(d, production::slotField("COST", n))) + "\t" +
            kg(production::number(d, production::slotField("TARGET", n))) + "\t" +
            kg(production::number(d, production::slotField("ACTUAL", n))) + "\n");
    printBatches(key);
    return reported ? kRunTimeError : 0;
}

int lineMark(Context& ctx, const Options& o, bool mark) {
    if (!openProduction(ctx, rights::kDeleteLine) || !locateOrder(o.words[0]) || !locateLine(o.words[1])) return 1;
    return markStatus("line", "line", markLineAsAsked(mark));
}

int runLine(Context& ctx) {
    if (ctx.args.empty()) return usage("no action given");
    const std::string action = ctx.args[0];
    Options o;
    std::vector<std::string> names = {"formula", "qty", "unit"};
    if (action == "edit") names = {"formula", "qty", "unit", "weight", "cost", "target", "actual"};
    if (!parseOptions("line", {ctx.args.begin() + 1, ctx.args.end()}, action == "add" ? std::vector<std::string>{"plan"} : std::vector<std::string>{}, names, o))
        return 2;
    if (action == "add") return o.words.size() == 1 ? lineAdd(ctx, o) : usage("give one ORDER");
    if (o.words.size() != 2) return usage("give ORDER and LINE");
    if (action == "edit") return lineEdit(ctx, o);
    if (action == "show") return lineShow(ctx, o);
    if (action == "delete" || action == "restore") return lineMark(ctx, o, action == "delete");
    return usage("unknown action " + action);
}

Registrar reg{"line",
              "line add ORDER --formula F --qty Q --unit U [--plan]   (prints the line key)\n"
              "line edit ORDER LINE [--formula F] [--qty Q] [--unit U] [--weight KG] [--cost N=X]...\n"
              "          [--target N=KG]... [--actual N=KG]...   (as the line dialog; refused on a planned line)\n"
              "line show|delete|restore ORDER LINE   (LINE: place in the order from 1, or its key)",
              &runLine};

}  // namespace
}  // namespace mp::cli
