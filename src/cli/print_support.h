#pragma once

// What the printing commands share: the job their options ask for.

#include <memory>
#include <string>

#include "cli/production_support.h"
#include "reports/recording_job.h"

namespace mp::cli {

// --calls alone: the recording of the drawing calls; --pdf: a PDF file (the
// calls are kept too); neither: the printer the name rules find, or
// --printer. nullptr (after saying why, under `command`) when this build
// cannot draw.
std::unique_ptr<RecordingJob> makePrintJob(const std::string& command, const Options& o, const PageGeometry& page);

}  // namespace mp::cli
