#pragma once

// A report run up to its data: the report chosen from REPLIST, its form
// loaded into R_<user> (alias RepPrn) and its settings read, the ranges set
// to their defaults, and then the data table built for the report's kind
// (COD: the named code table; DET: the production work table D_<user>, one
// row per batch of every order line in range; anything else: WDATA in the
// order of the form's index, kept in P_<user>) before REPSTART prints it.
// Used by the reports dialog and by mixplant-cli report.

#include <string>

#include "platform/xbase/dbf_format.h"
#include "reports/print_job.h"
#include "reports/report.h"

namespace mp {

enum class ReportStep {
    Ready,          // the next step may follow
    NoList,         // REPLIST could not be opened (its message shown)
    NoReport,       // no report of that code
    NoForm,         // "ไม่พบรูปแบบรายงาน " + code shown
    FormBusy,       // "แฟ้มรายงานกำลังถูกใช้งาน" shown
    Incomplete,     // "รูปแบบรายงานระบุเงื่อนไขไม่ครบ" shown
    NoTable,        // a table of the ranges could not be opened (its message shown)
    UnknownDialog,  // the form's FORMS is not 1, 2 or 3
};

// Opens REPLIST shared with its index, or shows why not.
bool openReportList();
// Steps 3 to 7 of a run, REPLIST standing on the chosen report: the code
// and name, CEJECT, REPLIST closed, the form file found and loaded into the
// form work table (held exclusively, 5 seconds of retries), its settings read.
ReportStep loadReport(ReportRun& run);
// The report whose code (trimmed) is `code`: REPLIST opened, positioned and
// loaded as above.
ReportStep loadReportByCode(ReportRun& run, const std::string& code);

// Opens the tables of the range dialog and sets the ranges' defaults: for
// dialog form 1 the code table CFILE with its first and last codes; for
// forms 2 and 3 COMPANY, UNIT, RAWMAT, FORMULA and USERLIST, the first and
// last customer and formula, every order number and today. Returns the
// dialog's number in `dialog`.
ReportStep openRanges(ReportRun& run, int& dialog);

// REPCREA: builds the data table of the report's kind, sets its relations,
// prints through REPSTART and closes all tables. `job` is not started when
// the data table cannot be had.
ReportOutcome REPCREA(PrintJob& job, ReportRun& run);

// The production work table's fields, in order.
xbase::FieldList productionWorkFields();

}  // namespace mp
