// mixplant-cli report CODE [--from DD/MM/YYYY] [--to DD/MM/YYYY]
//                          [--numbers A:B] [--companies A:B] [--formulas A:B]
//                          [--codes A:B] [--pdf FILE] [--calls FILE] [--dpi N]
// A report of REPLIST laid out by its form CODE.txt of the table folder, as
// the start button of the reports area makes it (rights of the reports
// entry: area 2, level 1). The ranges start as the range dialog's do (every
// code of the table for a code listing; the first to the last customer and
// formula, every order number and today otherwise) and the options replace
// them; an A or B left empty keeps its default. --pdf writes an A4 PDF in the
// form's orientation, --calls the recording of the drawing calls, at --dpi
// dots per inch (default 300); neither: the printer the form names.
// Exit status: 0 printed, 1 refused or failed, 2 usage.

#include <string>

#include "cli/login.h"
#include "cli/print_support.h"
#include "cli/production_support.h"
#include "data/table_access.h"
#include "reports/recording_job.h"
#include "reports/report_data.h"

namespace mp::cli {
namespace {

const char* const kUsage =
    "usage: mixplant-cli report CODE [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--numbers A:B] [--companies A:B]\n"
    "                               [--formulas A:B] [--codes A:B] [--pdf FILE] [--calls FILE] [--dpi N]\n";

int usage(const std::string& why) {
    err("mixplant-cli: report: " + why + "\n" + kUsage);
    return 2;
}

// "A:B" onto a range; an empty side keeps what stands.
bool applyRange(const Options& o, const char* name, std::string& from, std::string& to) {
    if (!o.has(name)) return true;
    const std::string v = o.value(name);
    const size_t colon = v.find(':');
    if (colon == std::string::npos) return false;
    if (colon > 0) from = v.substr(0, colon);
    if (colon + 1 < v.size()) to = v.substr(colon + 1);
    return true;
}

bool applyDate(const Options& o, const char* name, Date& day) {
    return !o.has(name) || parseDate(o.value(name), day);
}

const char* stepText(ReportStep s) {
    switch (s) {
        case ReportStep::NoList: return "the report list cannot be opened";
        case ReportStep::NoReport: return "no such report in the report list";
        case ReportStep::NoForm: return "the report's form cannot be read";
        case ReportStep::FormBusy: return "the report work table is in use";
        case ReportStep::Incomplete: return "the report's form does not give all its settings";
        case ReportStep::NoTable: return "a table of the report cannot be opened";
        case ReportStep::UnknownDialog: return "the report's form names no range dialog 1, 2 or 3";
        case ReportStep::Ready: break;
    }
    return "";
}

int runReport(Context& ctx) {
    Options o;
    if (!parseOptions("report", ctx.args, {},
                      {"from", "to", "numbers", "companies", "formulas", "codes", "pdf", "calls", "dpi"}, o))
        return 2;
    if (o.words.size() != 1) return usage("give the report's CODE");
    double dpi = 300;
    if (o.has("dpi") && (!parseNumber(o.value("dpi"), dpi) || dpi < 10 || dpi > 2400 || dpi != int(dpi)))
        return usage("--dpi takes a whole number of dots per inch from 10 to 2400");
    if (!cliLogin(ctx, rights::kReports)) return 1;
    workAreas().closeAll();
    ReportRun run;
    ReportStep step = loadReportByCode(run, o.words[0]);
    int dialog = 0;
    if (step == ReportStep::Ready) step = openRanges(run, dialog);
    if (step != ReportStep::Ready) {
        workAreas().closeAll();
        fail("report", stepText(step));
        return 1;
    }
    const bool ranges = applyRange(o, "numbers", run.CCODBEG, run.CCODEND) &&
                        applyRange(o, "codes", run.CCODBEG, run.CCODEND) &&
                        applyRange(o, "companies", run.CCOMBEG, run.CCOMEND) &&
                        applyRange(o, "formulas", run.CFORBEG, run.CFOREND);
    if (!ranges || !applyDate(o, "from", run.CDAYBEG) || !applyDate(o, "to", run.CDAYEND)) {
        workAreas().closeAll();
        return usage("ranges are A:B, dates DD/MM/YYYY");
    }
    PageGeometry page = PageGeometry::a4Portrait(static_cast<int>(dpi));
    std::unique_ptr<RecordingJob> job = makePrintJob("report", o, page);
    if (!job) {
        workAreas().closeAll();
        return 1;
    }
    const ReportOutcome outcome = REPCREA(*job, run);
    if (!outcome.started) {
        fail("report", job->failure().empty() ? "the report was not printed" : job->failure());
        return 1;
    }
    if (!outcome.delivered) {
        fail("report", job->failure().empty() ? "the pages were not delivered" : job->failure());
        return 1;
    }
    if (o.has("calls") && !job->write(o.value("calls"))) {
        fail("report", "cannot write " + o.value("calls"));
        return 1;
    }
    out("printed report " + o.words[0] + ": " + std::to_string(outcome.printed) + " records on " +
        std::to_string(outcome.pages) + " pages\n");
    return 0;
}

Registrar reg{"report",
              "report CODE [--from D] [--to D] [--numbers A:B] [--companies A:B] [--formulas A:B] [--codes A:B]\n"
              "                  [--pdf FILE] [--calls FILE] [--dpi N]\n"
              "                  make a report of the report list, as PDF, the drawing calls or on its printer",
              &runReport};

}  // namespace
}  // namespace mp::cli
