#include "reports/ui/headless_print.h"

#include <QApplication>
#include <QPrinterInfo>

#include "reports/ui/qt_print_job.h"

namespace mp {

namespace {

// Qt's drawing, fonts and printers need the application object: one for
// the process, made on first use.
void qtWithoutScreen() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "mixplant";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

}  // namespace

std::unique_ptr<RecordingJob> headlessPdfJob(const std::string& path, const PageGeometry& page) {
    qtWithoutScreen();
    return std::make_unique<PdfPrintJob>(path, page);
}

std::unique_ptr<RecordingJob> headlessPrinterJob(const std::string& printerOverride) {
    qtWithoutScreen();
    QtPrintJob::Options options;
    options.installed = [] { return QPrinterInfo::availablePrinterNames(); };
    options.printerOverride = printerOverride;
    return std::make_unique<QtPrintJob>(options);
}

}  // namespace mp
