#pragma once

// The printed accuracy report: a heading with the period and the
// tolerances, the table per material (a mark beside the materials with
// weighings out of tolerance), the table per formula slot, and, when the
// screen gives one, the picture of a material's chart below. Drawn on the
// print job, so it goes to the preview, a printer or a PDF like the reports.

#include <string>

#include "accuracy/accuracy.h"
#include "reports/print_job.h"

namespace mp::accuracy {

struct PrintRequest {
    std::string period;     // e.g. "01/03/2026 - 31/03/2026" (code page 874)
    std::string chartFile;  // a picture of the chart; empty for none
    std::string chartTitle; // shown above the picture
    double chartAspect = 9.0 / 16.0;  // the picture's height over its width
};

// Lays the report out on `job`, which has been started; begins and ends its
// own pages and then ends the job. Returns what the job's end answered.
bool printAccuracy(PrintJob& job, const Result& result, const Tolerances& tolerances, const PrintRequest& request);

// True when any weighing of the figures was out of tolerance (the table's
// row is shown in red on the screen and marked on paper).
bool outOfTolerance(const Figures& f);

}  // namespace mp::accuracy
