// mixplant-cli print docket ORDER [--pdf FILE] [--calls FILE] [--dpi N]
//                                 [--printer NAME]
// The docket of an order, as the print button of the orders screen prints
// it (rights of that button: area 1, level 2), laid out by Ticket.txt of the
// table folder. Without --pdf and --calls it goes to the printer that the
// name rules find for TICKET (or NAME): that name without regard to case,
// else the first printer whose name contains it; with none the command
// refuses, as there is no selection dialog here. The terminal has no
// preview, so CPREVIEW does not hold the docket back. --pdf writes a PDF
// (A5 across) without any printer, --calls the recording of the drawing
// calls; both at --dpi dots per inch (default 300). The order's print
// counter rises whichever output is chosen.
// Exit status: 0 printed, 1 refused or failed, 2 usage.

#include <string>

#include "batching/orders.h"
#include "cli/print_support.h"
#include "cli/production_support.h"
#include "data/table_access.h"
#include "reports/docket.h"
#include "reports/recording_job.h"

namespace mp::cli {
namespace {

const char* const kUsage =
    "usage: mixplant-cli print docket ORDER [--pdf FILE] [--calls FILE] [--dpi N] [--printer NAME]\n";

int usage(const std::string& why) {
    err("mixplant-cli: print: " + why + "\n" + kUsage);
    return 2;
}

int runPrint(Context& ctx) {
    Options o;
    if (!parseOptions("print", ctx.args, {}, {"pdf", "calls", "dpi", "printer"}, o)) return 2;
    if (o.words.size() != 2 || o.words[0] != "docket") return usage("give docket and ORDER");
    double dpi = 300;
    if (o.has("dpi") && (!parseNumber(o.value("dpi"), dpi) || dpi < 10 || dpi > 2400 || dpi != int(dpi)))
        return usage("--dpi takes a whole number of dots per inch from 10 to 2400");
    if (!openProduction(ctx, rights::kPrintDocket) || !locateOrder(o.words[1])) return 1;
    std::unique_ptr<RecordingJob> job = makePrintJob("print", o, PageGeometry::a5Landscape(static_cast<int>(dpi)));
    if (!job) return 1;
    // The screen shows the order before its print button is pressed, and
    // its display brings the lines' weighed sums up to date: so here too.
    upkeepOrderLines();
    workAreas().select("WDATA");
    const DocketResult result = PROPRN(*job);
    if (result == DocketResult::NotStarted) {
        fail("print", job->failure().empty() ? "the docket was not printed" : job->failure());
        return 1;
    }
    if (result != DocketResult::Printed) return 1;
    if (o.has("calls") && !job->write(o.value("calls"))) {
        fail("print", "cannot write " + o.value("calls"));
        return 1;
    }
    out("printed docket of order " + o.words[1] + "\n");
    return 0;
}

Registrar reg{"print",
              "print docket ORDER [--pdf FILE] [--calls FILE] [--dpi N] [--printer NAME]\n"
              "                  print the order's docket: on the printer TICKET, as PDF, or the drawing calls",
              &runPrint};

}  // namespace
}  // namespace mp::cli
