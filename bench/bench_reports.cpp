// The production report over a year of production: a scratch site with
// 10,000 orders of two lines each (20,000 lines) and three batches a line
// (60,000 batches), then the demo's DETDAILY form run over the whole year as
// the start button of the range dialog runs it: the production work table
// and its index built, then every page printed to a PDF (to the recording of
// the drawing calls in a build without Qt).
//
//   bench_reports [lines] [folder]     (default 20000 lines in /tmp)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "data/catalogue.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/xbase/table.h"
#include "reports/recording_job.h"
#include "reports/report_data.h"
#include "settings/settings.h"
#ifdef MIXPLANT_BENCH_PDF
#include "reports/ui/headless_print.h"
#include "reports/ui/qt_print_job.h"
#endif

using namespace mp;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Takes the field as std::string, so names built with "AGG" + std::to_string(s) pass straight in.
bool set(xbase::Table& t, const std::string& field, const Value& v) { return t.setValue(field, v); }

// WDATA, DETAIL and BATCHING filled directly (exclusive, one commit at the
// end); the indexes are built when the report opens the tables.
bool fill(size_t lines) {
    auto wdata = xbase::Table::open(tableBase(*findTable("WDATA")), {true, false});
    auto detail = xbase::Table::open(tableBase(*findTable("DETAIL")), {true, false});
    auto batching = xbase::Table::open(tableBase(*findTable("BATCHING")), {true, false});
    if (!wdata || !detail || !batching) return false;
    // A fixed seed keeps the weights, and with them the printed rows, identical from run to run.
    std::mt19937 rng(7);
    std::normal_distribution<double> error(0, 1.5);
    // Formulas rotate by l % 4; slot s always holds materials[s-1] with target targets[s-1].
    const char* formulas[] = {"C180", "C240", "C320", "MORTAR"};
    const char* materials[] = {"CEMENT", "SAND", "STONE34", "WATER"};
    const double targets[] = {150, 380, 545, 92};
    char buf[64];
    for (size_t l = 0; l < lines; ++l) {
        const size_t order = l / 2;
        // The day comes from the order, not the line, e.g. with 20000 lines order 5000 gives 5000
        // x 2 x 365 / 20000 = 182 days after the start.
        const Date day = Date::fromYmd(2025, 1, 1).addDays(static_cast<int64_t>(order * 2 * 365 / lines));
        std::snprintf(buf, sizeof buf, "%s%06zu%-10zu", day.dtos().c_str(), order % 240000, order);
        const std::string indent = buf;
        // One WDATA row per order, written on the order's even line; NUMBER is order + 1 in ten
        // digits, e.g. order 0 gives "0000000001", and every third order (0, 3, 6, …) gets the
        // second company code.
        if (l % 2 == 0) {
            std::snprintf(buf, sizeof buf, "%010zu", order + 1);
            if (!wdata->append() || !set(*wdata, "NUMBER", std::string(buf)) || !set(*wdata, "DATE", day) ||
                !set(*wdata, "TIME", "08:00:00") || !set(*wdata, "COMPANY", order % 3 ? "SIAMBUILD" : "RATTANA") ||
                !set(*wdata, "INDENT", indent))
                return false;
        }
        // INDENT2 is built from the line index, so each line has its own.
        std::snprintf(buf, sizeof buf, "%s%06zu%-10zu", day.dtos().c_str(), l % 240000, l);
        const std::string indent2 = buf;
        if (!detail->append() || !set(*detail, "INDENT", indent) || !set(*detail, "INDENT2", indent2) ||
            !set(*detail, "FORMULA", formulas[l % 4]) || !set(*detail, "DATE", day) || !set(*detail, "STAT", "2"))
            return false;
        for (int s = 1; s <= 4; ++s)
            if (!set(*detail, "AGG" + std::to_string(s), materials[s - 1])) return false;
        for (int item = 1; item <= 3; ++item) {
            std::snprintf(buf, sizeof buf, "%04d", item);
            if (!batching->append() || !set(*batching, "INDENT", indent) || !set(*batching, "INDENT2", indent2) ||
                !set(*batching, "ITEM", std::string(buf)) || !set(*batching, "DATE", day) ||
                !set(*batching, "STAT", "2"))
                return false;
            for (int s = 1; s <= 4; ++s) {
                // Same truncation to two decimals as the targets: 545 + 0.987 gives 54598.7, then
                // 54598, then 545.98.
                if (!set(*batching, "TARGET" + std::to_string(s), targets[s - 1]) ||
                    !set(*batching, "ACTUAL" + std::to_string(s),
                         static_cast<double>(static_cast<long>((targets[s - 1] + error(rng)) * 100)) / 100))
                    return false;
            }
        }
    }
    if (!wdata->commit() || !detail->commit() || !batching->commit()) return false;
    // Dropping the indexes made while the tables were empty makes the report's open build them
    // over the filled data.
    for (const char* alias : {"WDATA", "DETAIL", "BATCHING"})
        std::filesystem::remove(tableBase(*findTable(alias)) + ".NTX");
    return true;
}

// The demo form, as the site keeps it: code page 874, CR LF.
bool installForm(const std::string& dir) {
    // Read in binary so the file's line ends reach the conversion unchanged.
    std::ifstream in(std::string(MIXPLANT_FORMS) + "/DETDAILY.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A form that cannot be opened leaves in failed, so the check catches a missing file.
    if (!in) return false;
    std::string plant;
    // Each character is converted to code page 874 first, then every LF is widened to CR LF, e.g.
    // "A\nB" becomes "A\r\nB".
    for (char c : utf8ToCp874(text.str())) plant += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream out(dir + "/DETDAILY.txt", std::ios::binary);
    out << plant;
    // The form is registered in REPLIST under DETDAILY so that loadReportByCode in main can find
    // it.
    if (!openReportList() || !appendRecord("REPLIST", {{"CODE", "DETDAILY"}, {"NAME", "Production"}})) return false;
    // Closes what openReportList opened, so the timed run opens every table itself.
    workAreas().closeAll();
    return static_cast<bool>(out);
}

// Peak resident memory in kilobytes from the VmHWM line of /proc/self/status; strtol skips the
// spaces after the label, and 0 is returned when the line is not found.
long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Notes when the report starts its job: everything before is the data table.
template <class Job>
class TimedJob : public Job {
public:
    // Forwards any constructor arguments, so either job type can be wrapped.
    template <class... A>
    explicit TimedJob(A&&... a) : Job(std::forward<A>(a)...) {}
    // Notes the time, then delegates with the same arguments, preview flag included.
    bool start(const std::string& d, const std::string& p, bool preview) override {
        started = Clock::now();
        return Job::start(d, p, preview);
    }
    Clock::time_point started;
};

}  // namespace

int main(int argc, char** argv) {
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    const std::string dir = (argc > 2 ? std::string(argv[2]) : std::string("/tmp")) + "/bench-reports";
    std::filesystem::remove_all(dir);
    RecordingErrorHandler handler;
    ScopedErrorHandler guard(&handler);
    installTableLayer();
    defaultSettings(settings());
    settings().CDRV1 = dir + "/";
    settings().CDRV2 = dir + "/PROD/";
    settings().CDRV3 = dir + "/BACKUP/";
    settings().CDRV4 = dir + "/WORK/";
    settings().CUSER = "BENCH";
    settings().CHEIGHT[1] = "-30";
    std::string why;
    if (!createSiteFolders(why) || !createPermanentTables() || !fill(lines) || !installForm(dir)) {
        std::fprintf(stderr, "bench_reports: cannot make the site in %s %s\n", dir.c_str(), why.c_str());
        return 1;
    }
    // Timing starts once the site and form exist and covers loading, ranges, the work table and
    // printing.
    const Clock::time_point t0 = Clock::now();
    ReportRun run;
    int dialog = 0;
    if (loadReportByCode(run, "DETDAILY") != ReportStep::Ready || openRanges(run, dialog) != ReportStep::Ready) {
        std::fprintf(stderr, "bench_reports: the form did not load\n");
        return 1;
    }
    // The range spans the same days fill spread the lines over, so every line falls inside it.
    run.CDAYBEG = Date::fromYmd(2025, 1, 1);
    run.CDAYEND = Date::fromYmd(2025, 12, 31);
    const std::string pdf = dir + "/report.pdf";
#ifdef MIXPLANT_BENCH_PDF
    headlessPdfJob(pdf, PageGeometry::a4Portrait(300));  // Qt's application object, once
    TimedJob<PdfPrintJob> job(pdf, PageGeometry::a4Portrait(300));
    Clock::time_point& started = job.started;
#else
    TimedJob<RecordingJob> job(PageGeometry::a4Portrait(300));
    Clock::time_point& started = job.started;
#endif
    // REPCREA drives the job; job.start marks the point where building the data ends and printing
    // begins.
    const ReportOutcome out = REPCREA(job, run);
    const double total = secondsSince(t0);
    // Everything from t0 until the job started counts as building; the rest of the total is
    // printing.
    const double build = std::chrono::duration<double>(started - t0).count();
    std::printf("lines %zu, batches %zu: %ld rows printed on %d pages (%s)\n", lines, lines * 3, out.printed, out.pages,
#ifdef MIXPLANT_BENCH_PDF
                "PDF"
#else
                "recording"
#endif
    );
    std::printf("form, ranges, work table and its index: %.3f s\n", build);
    std::printf("printing:                               %.3f s\n", total - build);
    // Kilobytes to megabytes by integer division, so e.g. 2047 kB prints as 1 MB.
    std::printf("in all:                                 %.3f s, peak memory %ld MB\n", total, peakKilobytes() / 1024);
    std::filesystem::remove_all(dir);
    // The exit status reflects only whether the report was delivered; the recorded errors are not
    // checked.
    return out.delivered ? 0 : 1;
}
