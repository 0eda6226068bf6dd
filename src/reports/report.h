#pragma once

// Report forms: a text file per report in the table folder, named after the
// report code with ".txt", loaded at each run into the per-user form work
// table R_<user> (alias RepPrn). Settings lines ("I,FILES" and the others)
// name the data, its order, the two levels of grouping, a record condition
// and the page; every other line is a print line:
//
//   positions 1 section (H page head, G group head, B block head, D record,
//             E block end, S group end, T grand total, F page foot)
//             3-4 item type (LF NF LO NH LH LV LX LY SM NA)
//             6-10 command (SAYR1..SAYC3 texts, LINE1..LINE3 lines)
//             12-16 A, 18-22 B, 24-28 C: numbers in hundredths
//             18-200 expression of LF, NF, SM, NA; 24-200 expression of LO
//
// doc/forms.md is the plant's description. This header holds the printing
// engine (REPSTART and its parts); report_data.h prepares the data table.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/publics.h"
#include "platform/runtime/value.h"
#include "reports/print_job.h"

namespace mp {

// "  ส่วนจัดทำรายงาน": the title of the messages of the form and the printing.
std::string reportTitle();
// "  ส่วนการจัดทำรายงาน": the title of the range dialogs and their messages.
std::string reportMakingTitle();
// The document name report jobs start with.
constexpr const char* kReportDocument = "Report";

// The kind of a report, by the first three letters of its code (as stored).
enum class ReportKind { Codes /* COD */, Production /* DET */, Orders /* anything else */ };
ReportKind reportKind(std::string_view code);

// The values of one report run. While the object lives its members are the
// process-wide names that form expressions read (CREPCODE, CFILE, CEJECT,
// CDAYBEG, NACTUAL...).
struct ReportRun {
    std::string CREPCODE, CREPNAME;
    std::string CFILE, CFORM, CINDEX, CFGROUP, CFBLOCK, CFCOND, CPRNNAME = "REPORT";
    double COFFSET = 0;  // hundredths of an inch; device units once printing starts
    double CLAYOUT = 1;  // 1 portrait, anything else landscape
    std::string CEJECT = "N";
    std::string CCODBEG, CCODEND, CCOMBEG, CCOMEND, CFORBEG, CFOREND;
    Date CDAYBEG, CDAYEND;
    double NACTUAL = 0;
    // Shows NACTUAL (the range dialog's meter); may be empty.
    std::function<void(double)> showProgress;

    ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;
    void progress(double percent);

private:
    PublicsScope m_names;
};

// One print line taken apart (positions as above).
struct ReportLine {
    char section = ' ';  // upper case
    std::string type;    // upper case
    std::string command; // upper case
    double a = 0, b = 0, c = 0;  // divided by 100
    std::string e1, e2;          // trailing blanks removed
};
ReportLine parseReportLine(std::string_view line);

// Whether a form line is a settings line: its first seven characters, in
// upper case, are one of "I,FILES", "I,FORMS", ... Such a line prints nothing.
bool isSettingsLine(std::string_view line);
// Takes the settings from the loaded form (alias RepPrn, first to last; a
// later line replaces an earlier one) into `run`, after setting the defaults.
// False when FILES, FORMS, INDEX, GROUP or BLOCK is missing.
bool readReportSettings(ReportRun& run);

// DATACHECK: whether the current record of `detail` prints.
bool DATACHECK(const ReportRun& run);

// What REPSTART did.
struct ReportOutcome {
    long printed = 0;    // records printed (NITEM)
    int pages = 0;       // pages begun
    bool started = false;  // the job started
    bool delivered = false;  // the job's end succeeded
};

// REPSTART: prints the report from `detail` (current order and relations in
// force) and the form in RepPrn onto `job`, then closes RepPrn. With no
// record to print the empty-report message is shown and the job is started
// and ended without a page. For DET reports RAWMAT must be open.
ReportOutcome REPSTART(PrintJob& job, ReportRun& run);

// Makes REPLINE(n) callable from form expressions: it adds n to NLINE (while
// a report prints) and gives an empty text. installReportFunctions() is
// called by REPSTART; calling it again does nothing.
void installReportFunctions();

}  // namespace mp
