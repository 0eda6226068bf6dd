#pragma once

// The reports area of the operator program: REPORT runs it from the main
// menu's reports entry and button. REPSELECT lists the report list for the
// choice; the range dialog of the form's FORMS (1 codes; 2 dates, order
// numbers, customers and formulas; 3 the same without formulas) takes the
// ranges, its start button makes the report (REPCREA) into the preview.

#include <QFont>

#include <functional>
#include <memory>

class QWidget;

namespace mp {

class MainWindow;
class PrintJob;
struct ReportRun;

// The job the start button prints on: by default the printer the form
// names, through the preview (QtPrintJob). Tests put a recording in.
using ReportJobFactory = std::function<std::unique_ptr<PrintJob>(QWidget* parent)>;
void setReportJobFactory(ReportJobFactory factory);

// REPSELECT: true when a report was chosen (REPLIST stands on it).
bool REPSELECT(QWidget* parent, const QFont& font);
// The range dialog `dialog` (1..3) over the run's ranges; its start button
// makes the report. Returns when the dialog closes.
void runRangeDialog(QWidget* parent, const QFont& font, ReportRun& run, int dialog);
// REPORT: the whole area; every table is closed when it ends.
void REPORT(QWidget* parent, const QFont& font);

void registerReportScreens(MainWindow& window);

}  // namespace mp
