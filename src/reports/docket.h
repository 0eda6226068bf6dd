#pragma once

// The docket of one production order, laid out by the form "Ticket.txt" of
// the table folder and drawn on a print job.
//
// The form: one form line per text line, code page 874, the first 200
// characters counting. Position 1 is the section (H head of the first page,
// S head of every further page, D each order line, I extra lines under an
// order line, F foot after the last line), 3-7 the command, 9-13 the row,
// 15-19 the column, 21-25 the second row or a picture's height, 27-31 the
// second column or a picture's width, 21-200 the expression of SAY, FONT
// and SUM, 33-200 a picture's file. Rows and columns are hundredths of an
// inch, made device units with the job's dots per inch. doc/forms.md is the
// plant's description of the form language.
//
// While a docket prints, the form expressions can read NVGRAPH, NHGRAPH,
// CLINENO, CLINEMAX, CLINEFEED, NI, NPAGE, NV, PSUM[1..40] and OPRN (the
// printer's name), and they reach the order through WDATA, COMPANY, DETAIL,
// FORMULA and UNIT.

#include <string>
#include <string_view>

#include "reports/print_job.h"

namespace mp {

// The title of every message of the docket print.
std::string docketTitle();
// The document name the docket's job starts with.
std::string docketDocumentName();
// The printer the docket asks for.
constexpr const char* kDocketPrinter = "TICKET";
// The highest value of the order's print counter.
constexpr int kMaxPrintCount = 99;

// One form line taken apart (positions as above).
struct FormLine {
    char section = ' ';       // upper case
    std::string command;      // positions 3-7, upper case
    double row = 0, column = 0, row2 = 0, column2 = 0;  // hundredths of an inch
    std::string expression;   // positions 21-200, trailing blanks removed
    std::string pictureFile;  // positions 33-200, blanks removed at both ends
    // The file of WMFIM and RAWIM: positions 33-200 as for IMAGE; when those
    // are blank, the text after the command (positions 9-200), trimmed.
    std::string playFile;
};
FormLine parseFormLine(std::string_view line);

enum class DocketResult {
    Printed,        // the job ran to its end; the counter was raised (below 99)
    NoOrder,        // WDATA stands on no order: nothing done
    OrderDeleted,   // "  ข้อมูลถูกสั่งลบ" shown
    NoForm,         // "ไม่พบฟอร์ม " + path shown
    WorkTableBusy,  // "  แฟ้มการพิมพ์ไม่พร้อม" shown
    NotStarted,     // the job found no printer (or none was chosen): counter unchanged
};

// PROPRN: prints the docket of the current WDATA order on `job`, which is
// started here (printer "TICKET", preview when CPREVIEW begins with "Y" or
// "y"). Requires the production tables open as the orders screen opens them
// (openProductionTables) and a logged-in user (CUSER). The form work table
// P_<user> of the work folder is made anew and held exclusively for the
// print. Afterwards WDATA is the current table.
DocketResult PROPRN(PrintJob& job);

// Whether CPREVIEW asks for the preview.
bool docketPreview();

}  // namespace mp
