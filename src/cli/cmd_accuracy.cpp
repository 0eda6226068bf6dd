// mixplant-cli accuracy: how close each material's weights came to their
// targets over a period, per material, with the share of weighings within
// the plant's tolerance (MAIN.INI section "Tolerance"). A report: area 2,
// level 1, as the reports entry.

#include <cstdio>

#include "accuracy/accuracy.h"
#include "accuracy/accuracy_print.h"
#include "batching/production_records.h"
#include "cli/print_support.h"
#include "cli/production_support.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"

namespace mp::cli {
namespace {

// Registered with the command, and also printed after "usage: mixplant-cli " when stray words are
// given.
const char* kUsage =
    "accuracy [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--formula F] [--order N] [--csv FILE]\n"
    "           [--pdf FILE] [--calls FILE] [--print [--printer NAME]]\n"
    "           weighing accuracy per material over the weighings' dates; as CSV, or printed";

// Fills the query from the options. A bad date or a reversed period is reported and returns false,
// which runAccuracy turns into status 2.
bool readQuery(const Options& o, accuracy::Query& q) {
    for (const char* name : {"from", "to"}) {
        if (!o.has(name)) continue;
        // One loop serves both options: the option's name picks whether q.from or q.to receives
        // the parsed date.
        Date& d = std::string(name) == "from" ? q.from : q.to;
        if (!parseDate(o.value(name), d)) {
            fail("accuracy", std::string("--") + name + " needs a date dd/mm/yyyy, not " + o.value(name));
            return false;
        }
    }
    // The order is checked only when both dates are given. Equal dates give 0 and pass.
    if (!q.from.isEmpty() && !q.to.isEmpty() && q.to - q.from < 0) {
        fail("accuracy", "--to comes before --from");
        return false;
    }
    q.formula = o.value("formula");
    q.order = o.value("order");
    return true;
}

// Pads the code to 10 characters for the RAWMAT seek. An empty code, a missing table or no match
// gives an empty name, so the row ends without one.
std::string materialName(const std::string& code) {
    xbase::Table* rawmat = production::table("RAWMAT");
    if (!rawmat || code.empty() || !rawmat->seek(fixedWidth(code, 10)) || rawmat->eof()) return "";
    return production::trimmedText(rawmat, "NAME");
}

// Fixed-width columns that line up under the headers of both tables.
std::string row(const accuracy::Figures& f) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%8ld %12.2f %12.2f %9.3f %8.3f %8.3f %9.2f %7.1f", f.weighings, f.targetKg,
                  f.actualKg, f.meanErrorKg, f.meanErrorPercent, f.sdKg, f.maxErrorKg, f.withinPercent);
    return buf;
}

// Prints one row per material with its tolerance percent, then one row per formula and slot, then
// a footer with the count of weighings and the default tolerance.
void printTable(const accuracy::Result& r, const accuracy::Tolerances& t) {
    out("material   tol%   weighings    target_kg    actual_kg  mean_kg   mean_%    sd_kg    max_kg  within%  name\n");
    for (const accuracy::Figures& f : r.byMaterial) {
        char head[64];
        std::snprintf(head, sizeof head, "%-10s %5.2f ", f.material.c_str(), t.percentFor(f.material));
        out(head + row(f) + "  " + materialName(f.material) + "\n");
    }
    out("\nformula    slot material   weighings    target_kg    actual_kg  mean_kg   mean_%    sd_kg    max_kg  within%\n");
    for (const accuracy::Figures& f : r.bySlot) {
        char head[64];
        std::snprintf(head, sizeof head, "%-10s %4d %-10s ", f.formula.c_str(), f.slot, f.material.c_str());
        out(head + row(f) + "\n");
    }
    char tail[128];
    std::snprintf(tail, sizeof tail, "\n%zu weighings; tolerance %g %% of the target, at least %g kg, unless the material has its own\n",
                  r.weighings.size(), t.defaultPercent, t.minKg);
    out(tail);
}

// Empty when neither end is set. An open end shows as "...", so only --from gives "dd/mm/yyyy -
// ...".
std::string periodText(const accuracy::Query& q) {
    if (q.from.isEmpty() && q.to.isEmpty()) return "";
    return (q.from.isEmpty() ? std::string("...") : q.from.toText()) + " - " +
           (q.to.isEmpty() ? std::string("...") : q.to.toText());
}

// The printed report (A4 upright) on the job the options ask for.
int printReport(const Options& o, const accuracy::Query& q, const accuracy::Result& result,
                const accuracy::Tolerances& tolerances) {
    std::unique_ptr<RecordingJob> job = makePrintJob("accuracy", o, PageGeometry::a4Portrait(300));
    // A null job ends the command with status 1.
    if (!job) return 1;
    if (!job->start("Accuracy", "REPORT", false)) {
        // The job's own failure text is shown when it has one; otherwise a general message is
        // shown.
        fail("accuracy", job->failure().empty() ? "the report was not printed" : job->failure());
        return 1;
    }
    if (!accuracy::printAccuracy(*job, result, tolerances, {periodText(q), "", ""})) {
        fail("accuracy", job->failure().empty() ? "the report was not printed" : job->failure());
        return 1;
    }
    // The job is written to the --calls file only after the report has been laid out on it.
    if (o.has("calls") && !job->write(o.value("calls"))) {
        fail("accuracy", "cannot write " + o.value("calls"));
        return 1;
    }
    out("printed the accuracy report of " + std::to_string(result.byMaterial.size()) + " materials\n");
    return 0;
}

// Runs in this order: parse, check the query, read the tolerances, open the tables under the
// reports right, collect, summarise, then produce one output. Exit status is 0 when done, 1 on
// failure, 2 on a usage error and 3 on a damaged index.
int runAccuracy(Context& ctx) {
    Options o;
    if (!parseOptions("accuracy", ctx.args, {"print"}, {"from", "to", "formula", "order", "csv", "pdf", "calls", "printer"}, o))
        return 2;
    accuracy::Query q;
    if (!o.words.empty()) {
        fail("accuracy", "takes no words, only options\nusage: mixplant-cli " + std::string(kUsage));
        return 2;
    }
    if (!readQuery(o, q)) return 2;
    std::vector<std::string> problems;
    // Problems in MAIN.INI are only warned about, and the default stands for each one, so the
    // report still runs.
    const accuracy::Tolerances tolerances = accuracy::readTolerances(ctx.iniPath, &problems);
    for (const std::string& p : problems) fail("accuracy", "MAIN.INI: " + p + "; its default is used");
    // The tables are opened and the right checked only after the arguments pass, so a usage error
    // gives 2 whoever the user is.
    if (!openProduction(ctx, rights::kReports)) return 1;
    std::vector<accuracy::Weighing> weighings;
    // Every outcome except Done ends the command; a damaged BATCHING index gets its own status 3.
    switch (accuracy::collect(q, weighings)) {
        case accuracy::Outcome::Done: break;
        case accuracy::Outcome::NoTables: fail("accuracy", "the production tables cannot be read"); return 1;
        case accuracy::Outcome::OrderNotFound: fail("accuracy", "no single order " + q.order); return 1;
        case accuracy::Outcome::Damaged:
            fail("accuracy", "the index of BATCHING is damaged: re-index it before asking again");
            return 3;
    }
    const accuracy::Result result = accuracy::summarise(std::move(weighings), tolerances);
    // --csv takes precedence over the print options: the command returns after writing the CSV.
    // Both the file name and its content go through cp874ToUtf8.
    if (o.has("csv")) {
        if (!writeFile(cp874ToUtf8(o.value("csv")), cp874ToUtf8(accuracy::csv(result.byMaterial)))) {
            fail("accuracy", "cannot write " + o.value("csv"));
            return 1;
        }
        out("wrote " + std::to_string(result.byMaterial.size()) + " materials to " + o.value("csv") + "\n");
        return 0;
    }
    // Any of --pdf, --calls or --print makes a printed report; otherwise the table goes to stdout.
    if (o.has("pdf") || o.has("calls") || o.flag("print")) return printReport(o, q, result, tolerances);
    printTable(result, tolerances);
    return 0;
}

// Registers the command under "accuracy" with its usage and entry point.
Registrar reg{"accuracy", kUsage, &runAccuracy};

}  // namespace
}  // namespace mp::cli
