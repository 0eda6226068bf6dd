/*
 * Picks the job a command draws its pages into, from its --pdf and --calls options and whether Qt
 * printing is built in.
 */
#include "cli/print_support.h"

#ifdef MIXPLANT_QT_PRINTING
#include "reports/ui/headless_print.h"
#endif

namespace mp::cli {

std::unique_ptr<RecordingJob> makePrintJob(const std::string& command, const Options& o, const PageGeometry& page) {
    // If --pdf is also given, the PDF job is made instead.
    if (!o.has("pdf") && o.has("calls")) return std::make_unique<RecordingJob>(page);
#ifdef MIXPLANT_QT_PRINTING
    if (o.has("pdf")) return headlessPdfJob(o.value("pdf"), page);
    return headlessPrinterJob(o.value("printer"));
#else
    fail(command, "this mixplant-cli was built without Qt: only --calls is available");
    return nullptr;
#endif
}

}  // namespace mp::cli
