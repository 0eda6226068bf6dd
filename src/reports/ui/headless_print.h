#pragma once

// Print jobs for a program without windows (mixplant-cli): Qt draws and
// finds printers without a screen (the offscreen platform unless
// QT_QPA_PLATFORM names another), and nothing here opens a dialog. This
// header needs no Qt, so the command line can use it.

#include <memory>
#include <string>

#include "reports/recording_job.h"

namespace mp {

// A PDF file of `page`, without any printer.
std::unique_ptr<RecordingJob> headlessPdfJob(const std::string& path, const PageGeometry& page);
// The installed printer the name rules find for the name the job asks for
// (or for `printerOverride` when it is not empty); with none the job does
// not start and says so. No preview: the pages go to the printer.
std::unique_ptr<RecordingJob> headlessPrinterJob(const std::string& printerOverride);

}  // namespace mp
