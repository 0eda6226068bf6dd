/*
 * Builds the table a report prints from, and carries a run through its loading steps. loadReport
 * and loadReportByCode read the chosen REPLIST row, load the form text into the form work table
 * and read its settings. openRanges opens the tables of the range dialog and fills the range
 * defaults. REPCREA then gets the data by report kind: a code table, a production work table built
 * from WDATA, DETAIL and BATCHING, or WDATA itself under a fresh index. It hands that data to
 * REPSTART and closes every work area. The steps share state only through the ReportRun and the
 * work areas by alias, so the data must sit under kData, selected and at its top, when REPSTART
 * runs.
 */
#include "reports/report_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "data/catalogue.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/runtime/operator.h"
#include "platform/xbase/maintenance.h"
#include "settings/settings.h"

namespace mp {

namespace {

constexpr double kWorkLimit = 5;  // seconds to wait for a work table
// Every kind of data table is opened under this alias, and relate hangs the lookup tables from it.
constexpr const char* kData = "detail";
// While production rows are built, the order-line table DETAIL is opened under this alias instead
// of its catalogue one.
constexpr const char* kLines = "DLIST";

// Only spaces are cut, not tabs: "  DET01 " gives "DET01", and an empty or all-space string gives
// "".
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Compares bytes over the shorter length. When that prefix matches, a left side at least as long
// as the right counts as equal. So compareText("B2", "B") is 0 but compareText("B", "B2") is -1. A
// bound is therefore matched by every value that begins with it, and an empty right side matches
// anything.
int compareText(const std::string& l, const std::string& r) {
    const size_t n = std::min(l.size(), r.size());
    const int c = n ? std::memcmp(l.data(), r.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return r.size() <= l.size() ? 0 : -1;
}

// Inclusive at both ends, with the prefix rule above. within("B1", "A", "B") holds because "B1"
// counts as equal to "B". An empty bound accepts every value.
bool within(const std::string& v, const std::string& from, const std::string& to) {
    return compareText(v, from) >= 0 && compareText(v, to) <= 0;
}

// Gives a work file's path without extension. Prefix "P_" and user " ADMIN " give CDRV4 followed
// by "P_ADMIN".
std::string workBase(const char* prefix) {
    return settings().CDRV4 + std::string(prefix) + trim(settings().CUSER);
}

void removeIfThere(const std::string& path) {
    if (fileExists(path)) std::remove(findFile(path).c_str());
}

// The form work table made anew and held exclusively as RepPrn; a table
// another run of the same user holds is left alone.
bool openFormTable() {
    const WorkTableDef& def = reportFormTable();
    const std::string base = settings().CDRV4 + workTableFile(def, settings().CUSER);
    // Our own earlier handle is dropped first, so the exclusive open below tests only other runs.
    workAreas().close(def.openedAs);
    // An existing file is opened exclusively once, retrying for up to kWorkLimit seconds. This
    // shows no other run holds it; it is then closed so it can be made anew.
    if (fileExists(base + ".DBF")) {
        if (!NET_USE(base, true, kWorkLimit, def.openedAs)) return false;
        workAreas().close(def.openedAs);
    }
    // Made afresh with formTableFields, so no line of an earlier form stays behind.
    if (!xbase::Table::create(findFile(base), formTableFields())) return false;
    return NET_USE(base, true, kWorkLimit, def.openedAs);
}

// Opens a code table by the name a form gives: a table of the catalogue
// under its own alias, any other table of the table folder by its name.
bool openCodeTable(const std::string& name, const std::string& alias) {
    // A catalogue table counts only when flagged as a code table. An empty alias keeps the
    // catalogue's alias, as openRanges passes; REPCREA passes kData instead.
    if (const TableDef* t = findTable(name); t && t->codeTable) {
        return OPEN(folderSetting(t->folder), t->fileName, t->keyExpression, false, t->description, t->indexName,
                    alias.empty() ? t->alias : alias);
    }
    return OPEN(settings().CDRV1, name, "code", false, name, name, alias.empty() ? name : alias);
}

// Sets range defaults to the first and last CODE in the table's current order. Both are cleared
// first, so a table not open, or empty, leaves empty bounds, which within treats as open.
void firstAndLast(const char* alias, std::string& first, std::string& last) {
    first.clear();
    last.clear();
    xbase::Table* t = workAreas().table(alias);
    if (!t) return;
    if (t->goTop() && !t->eof()) first = t->value("CODE").text();
    if (t->goBottom() && !t->eof()) last = t->value("CODE").text();
    // Left at the top so the next reader starts from the first row.
    t->goTop();
}

// The values a work row takes from its order, line and batch (any may be absent).
struct RowSource {
    // Always set: the number, date, time and customer of every row come from the order.
    xbase::Table* order;
    // Null only for the single row of an order without a passing line.
    xbase::Table* line;
    xbase::Table* batch;
};

// Stops at the first field that cannot be set and returns false; the fields after it keep the new
// row's blanks.
bool setAll(xbase::Table& t, std::initializer_list<std::pair<const char*, Value>> values) {
    for (const auto& [name, value] : values)
        if (!t.setValue(name, value)) return false;
    return true;
}

// Fills one appended row in one of three shapes, chosen by which sources are present. An order
// alone adds only its INDENT and STAFF. A line adds its own fields. With a batch, the item, work
// date and time, targets and actuals come from the batch. Without one, ITEM is "0000", STAT "0",
// every ACTUAL 0, and the work date, time and targets come from the line.
bool fillRow(xbase::Table& row, const RowSource& s) {
    const xbase::Table& o = *s.order;
    bool ok = setAll(row, {{"NUMBER", o.value("NUMBER")},
                           {"DATE", o.value("DATE")},
                           {"TIME", o.value("TIME")},
                           {"COMPANY", o.value("COMPANY")}});
    if (!s.line) {
        return ok && setAll(row, {{"INDENT", o.value("INDENT")}, {"STAFF", o.value("STAFF")}});
    }
    const xbase::Table& l = *s.line;
    ok = ok && setAll(row, {{"INDENT", l.value("INDENT")},
                            {"INDENT2", l.value("INDENT2")},
                            {"FORMULA", l.value("FORMULA")},
                            {"QTY", l.value("QTY")},
                            {"UNIT", l.value("UNIT")},
                            {"QUANTITY", l.value("QUANTITY")},
                            {"STAFF", l.value("STAFF")}});
    const xbase::Table* b = s.batch;
    // With a batch, STAT is read from the line rather than the batch, so batch rows show the
    // line's status.
    ok = ok && setAll(row, {{"ITEM", b ? b->value("ITEM") : Value("0000")},
                            {"WORKDATE", b ? b->value("DATE") : l.value("DATE")},
                            {"WORKTIME", b ? b->value("TIME") : l.value("TIME")},
                            {"STAT", b ? l.value("STAT") : Value("0")}});
    // One AGG, TARGET, ACTUAL and COST per slot. AGG and COST always come from the line, and the
    // loop ends once any setting fails.
    for (int n = 1; n <= kSlots && ok; ++n) {
        const std::string k = std::to_string(n);
        ok = setAll(row, {{("AGG" + k).c_str(), l.value("AGG" + k)},
                          {("TARGET" + k).c_str(), (b ? *b : l).value("TARGET" + k)},
                          {("ACTUAL" + k).c_str(), b ? b->value("ACTUAL" + k) : Value(0.0)},
                          {("COST" + k).c_str(), l.value("COST" + k)}});
    }
    return ok;
}

// The work table is selected first because ADD_REC appends to the selected area and currentTable
// returns that area's table.
bool appendRow(const RowSource& s) {
    workAreas().select(kData);
    if (!ADD_REC(0)) return false;
    xbase::Table* row = currentTable();
    const bool ok = fillRow(*row, s);
    // Unlocked even when a field failed; the failure still reaches the caller.
    row->unlockAll();
    return ok;
}

// A lookup table that is not open is passed over with false.
bool relate(const char* child, const char* field) {
    if (!workAreas().table(child)) return false;
    return workAreas().setRelation(kData, child, keyFunction(field, kData), std::string("DETAIL->") + field);
}

// The rows of one order: a row per batch of each line in the formula range,
// a row for a line without batches, a row for an order without such lines.
bool orderRows(const ReportRun& run, xbase::Table& order, xbase::Table& lines, xbase::Table& batches) {
    // Lines are found by seeking the order's INDENT and read while INDENT still matches, so
    // DLIST's order must keep one order's lines together. Batches are found the same way by INDENT
    // plus INDENT2.
    const std::string indent = order.value("INDENT").text();
    bool anyLine = false;
    lines.seek(indent);
    for (; !lines.eof() && lines.value("INDENT").text() == indent; lines.skip(1)) {
        // Marked lines, and lines whose formula is outside CFORBEG to CFOREND, neither make rows
        // nor count as lines.
        if (lines.deleted() || !within(lines.value("FORMULA").text(), run.CFORBEG, run.CFOREND)) continue;
        anyLine = true;
        const std::string key = indent + lines.value("INDENT2").text();
        bool anyBatch = false;
        batches.seek(key);
        for (; !batches.eof() && (batches.value("INDENT").text() + batches.value("INDENT2").text()) == key;
             batches.skip(1)) {
            if (batches.deleted()) continue;
            anyBatch = true;
            // The first failing append ends the whole build with false.
            if (!appendRow({&order, &lines, &batches})) return false;
        }
        if (!anyBatch && !appendRow({&order, &lines, nullptr})) return false;
    }
    // Only an order with no passing line gets the order-only row. For example, an order whose
    // single line is marked gives one row with empty item and formula.
    return anyLine || appendRow({&order, nullptr, nullptr});
}

// The chain stops at the first table that fails to open, leaving the ones before it open.
bool openProductionSources() {
    const TableDef* detail = findTable("DETAIL");
    return openTable(*findTable("BATCHING")) &&
           OPEN(folderSetting(detail->folder), detail->fileName, detail->keyExpression, false, detail->description,
                detail->indexName, kLines) &&
           openTable(*findTable("WDATA"));
}

// Makes the work table afresh and walks WDATA from the first order on or after CDAYBEG through
// CDAYEND. It adds the rows of each order within the customer and number ranges, then indexes the
// rows by CINDEX and relates the lookup tables.
bool buildProductionTable(ReportRun& run) {
    if (!openProductionSources()) return false;
    const std::string base = workBase(reportDataTable().prefix.c_str());
    // Closed before the files are removed, so the area's own handle does not hold them.
    workAreas().close(kData);
    // Removing the old table and index means no rows or index entries of a former run remain.
    removeIfThere(base + ".DBF");
    removeIfThere(base + ".NTX");
    // Either failure gets the same message and ends the build before any order is read.
    if (!xbase::Table::create(base + ".DBF", productionWorkFields()) || !NET_USE(base, false, kWorkLimit, kData)) {
        operatorUi().message(T("แฟ้มรายงานกำลังถูกใช้"), reportMakingTitle());
        return false;
    }
    xbase::Table& order = *workAreas().table("WDATA");
    xbase::Table& lines = *workAreas().table(kLines);
    xbase::Table& batches = *workAreas().table("BATCHING");
    // Counts every record, marked ones too, matching how position is counted below.
    const double total = order.recordCount();
    const std::string from = run.CDAYBEG.dtos();
    double position = 0;
    // The first order not before the first day, counting the orders passed
    // for the meter.
    for (order.goTop(); !order.eof() && compareText(order.value("DATE").date().dtos(), from) < 0; order.skip(1))
        position += 1;
    for (; !order.eof(); order.skip(1)) {
        const Date day = order.value("DATE").date();
        // The first order after CDAYEND ends the walk; no order after it is read.
        if (day.dayNumber() > run.CDAYEND.dayNumber()) break;
        position += 1;
        // The percent is truncated: the 3rd of 8 orders gives trunc(37.5) = 37.
        run.progress(total > 0 ? std::trunc(position * 100 / total) : 100);
        // Marked and out-of-range orders still moved the meter, since position grew above.
        if (order.deleted() || !within(order.value("COMPANY").text(), run.CCOMBEG, run.CCOMEND) ||
            !within(order.value("NUMBER").text(), run.CCODBEG, run.CCODEND))
            continue;
        if (!orderRows(run, order, lines, batches)) return false;
    }
    // The index is built once over the finished rows: the same order as one
    // kept up row by row, at a fraction of the writes.
    xbase::Table& data = *workAreas().table(kData);
    // Committed first so the index covers every appended row. The index file takes the table's
    // base name and the form's CINDEX as key, e.g. NUMBER+INDENT2+ITEM.
    if (!data.commit() || !data.createIndex(base, run.CINDEX, keyFunction(run.CINDEX, kData))) return false;
    workAreas().close("WDATA");
    workAreas().close(kLines);
    workAreas().close("BATCHING");
    // STAFF relates to USERLIST. relate skips any of these that openRanges left closed, and its
    // results are not checked.
    for (auto [child, field] : {std::pair{"COMPANY", "COMPANY"}, {"FORMULA", "FORMULA"}, {"UNIT", "UNIT"},
                                {"USERLIST", "STAFF"}})
        relate(child, field);
    workAreas().select(kData);
    data.goTop();
    return true;
}

// The order report prints WDATA itself, opened as kData. Only a new index on CINDEX is written,
// into P_<user>, and only COMPANY is related.
bool openOrderList(ReportRun& run) {
    const TableDef& wdata = *findTable("WDATA");
    workAreas().close(kData);
    if (!NET_USE(tableBase(wdata), false, kWorkLimit, kData)) return false;
    xbase::Table& data = *workAreas().table(kData);
    if (!data.createIndex(workBase("P_"), run.CINDEX, keyFunction(run.CINDEX, kData))) return false;
    relate("COMPANY", "COMPANY");
    workAreas().select(kData);
    data.goTop();
    return true;
}

}  // namespace

// Fourteen fixed fields, then AGG, TARGET, ACTUAL and COST for each slot, and STAT last. The
// test's count of 47 makes eight slots.
xbase::FieldList productionWorkFields() {
    xbase::FieldList f = {{"NUMBER", 'C', kNumberWidth, 0}, {"INDENT", 'C', kIndentWidth, 0},
                          {"INDENT2", 'C', kIndentWidth, 0}, {"ITEM", 'C', kItemWidth, 0},
                          {"DATE", 'D', 8, 0},              {"TIME", 'C', 8, 0},
                          {"COMPANY", 'C', 10, 0},          {"FORMULA", 'C', 10, 0},
                          {"QTY", 'N', 10, 2},              {"UNIT", 'C', 10, 0},
                          {"QUANTITY", 'N', 10, 2},         {"STAFF", 'C', kUserCodeWidth, 0},
                          {"WORKDATE", 'D', 8, 0},          {"WORKTIME", 'C', 8, 0}};
    for (int n = 1; n <= kSlots; ++n) {
        const std::string k = std::to_string(n);
        f.push_back({"AGG" + k, 'C', 10, 0});
        f.push_back({"TARGET" + k, 'N', 10, 2});
        f.push_back({"ACTUAL" + k, 'N', 10, 2});
        f.push_back({"COST" + k, 'N', 10, 2});
    }
    f.push_back({"STAT", 'C', 1, 0});
    return f;
}

bool openReportList() { return openTable(*codeTable(5)); }

// Works on the row REPLIST stands on, so the caller positions it first. REPLIST is closed before
// the form file is sought. Each failure after the form table opened closes that table again.
ReportStep loadReport(ReportRun& run) {
    xbase::Table* list = workAreas().table("REPLIST");
    if (!list || list->eof()) return ReportStep::NoReport;
    run.CREPCODE = trim(list->value("CODE").text());
    run.CREPNAME = trim(list->value("NAME").text());
    // CEJECT starts at "N" before the form's settings are read.
    run.CEJECT = "N";
    workAreas().close("REPLIST");
    const std::string form = settings().CDRV1 + run.CREPCODE + ".txt";
    if (!fileExists(form)) {
        operatorUi().message(T("ไม่พบรูปแบบรายงาน ") + run.CREPCODE, reportTitle());
        return ReportStep::NoForm;
    }
    if (!openFormTable()) {
        operatorUi().message(T("แฟ้มรายงานกำลังถูกใช้งาน"), reportMakingTitle());
        return ReportStep::FormBusy;
    }
    xbase::Table* table = workAreas().table(reportFormTable().openedAs);
    if (xbase::fillFromText(*table, findFile(form)) < 0) {  // the handler has told why
        workAreas().close(reportFormTable().openedAs);
        return ReportStep::NoForm;
    }
    // The rows written from the form are unlocked before readReportSettings reads them.
    table->unlockAll();
    if (!readReportSettings(run)) {
        workAreas().close(reportFormTable().openedAs);
        operatorUi().message(T("รูปแบบรายงานระบุเงื่อนไขไม่ครบ"), reportTitle());
        return ReportStep::Incomplete;
    }
    return ReportStep::Ready;
}

// Scans every unmarked row, comparing both codes trimmed. A match goes to loadReport, which closes
// REPLIST itself; with no match it is closed here. So every result but NoList leaves REPLIST
// closed.
ReportStep loadReportByCode(ReportRun& run, const std::string& code) {
    if (!openReportList()) return ReportStep::NoList;
    xbase::Table* list = workAreas().table("REPLIST");
    for (list->goTop(); !list->eof(); list->skip(1))
        if (!list->deleted() && trim(list->value("CODE").text()) == trim(code)) return loadReport(run);
    workAreas().close("REPLIST");
    return ReportStep::NoReport;
}

ReportStep openRanges(ReportRun& run, int& dialog) {
    // The first character of CFORM is read as a digit: "2" gives 2, and an empty CFORM gives 0 and
    // so UnknownDialog.
    dialog = run.CFORM.empty() ? 0 : run.CFORM[0] - '0';
    if (dialog == 1) {
        if (!openCodeTable(run.CFILE, {})) return ReportStep::NoTable;
        const TableDef* t = findTable(run.CFILE);
        // Reads the range through the alias openCodeTable used: the catalogue alias if there is
        // one, else the name.
        firstAndLast(t ? t->alias.c_str() : run.CFILE.c_str(), run.CCODBEG, run.CCODEND);
        return ReportStep::Ready;
    }
    if (dialog != 2 && dialog != 3) return ReportStep::UnknownDialog;
    // The first table that fails to open ends with NoTable, and the ones before it stay open.
    for (int n : {1, 6, 2, 3, 4})
        if (!openTable(*codeTable(n))) return ReportStep::NoTable;
    firstAndLast("COMPANY", run.CCOMBEG, run.CCOMEND);
    firstAndLast("FORMULA", run.CFORBEG, run.CFOREND);
    // The defaults cover every ten-digit order number but only today's date.
    run.CCODBEG = "0000000000";
    run.CCODEND = "9999999999";
    run.CDAYBEG = run.CDAYEND = dayClock().today();
    return ReportStep::Ready;
}

// For a code listing, the copy openRanges opened under the table's own alias is closed, then the
// table is opened again as kData. REPSTART runs only when the data is ready; otherwise the outcome
// stays default-constructed. Every work area is closed in both cases.
ReportOutcome REPCREA(PrintJob& job, ReportRun& run) {
    MP_CALL_LEVEL("REPCREA");
    bool ready = false;
    switch (reportKind(run.CREPCODE)) {
        case ReportKind::Codes: {
            const TableDef* t = findTable(run.CFILE);
            workAreas().close(t ? t->alias : run.CFILE);
            ready = openCodeTable(run.CFILE, kData);
            break;
        }
        case ReportKind::Production: ready = buildProductionTable(run); break;
        case ReportKind::Orders: ready = openOrderList(run); break;
    }
    ReportOutcome outcome;
    if (ready) outcome = REPSTART(job, run);
    workAreas().closeAll();
    return outcome;
}

}  // namespace mp
