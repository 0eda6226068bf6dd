/*
 * Implements the shared table routines on one process-wide set of work areas. They open a table
 * through NET_USE, retrying while the busy indication is set, check it against the catalogue and
 * attach its single index. They also lock and append with timed retries, seek past a key group and
 * hand out running numbers from CONSEC. OPEN is the main path: close any table under the alias,
 * open the file, check the fields, build or open the index, release all locks, select. The lock
 * routines share withRetries, and installTableLayer wires the work areas into expressions, table
 * closing and the error log.
 */
#include "data/table_access.h"

#include <mutex>

#include "settings/close_tables.h"
#include "data/form_functions.h"
#include "data/helpers.h"
#include "data/keys.h"
#include "errors/error_log.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

const char* const kOpenTitle = "ส่วนการเปิดแฟ้ม";

// Cuts after the last slash or backslash, so both separators work; a path with neither is returned
// whole.
std::string fileNameOf(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The error log's view of the work areas.
class WorkAreasReport : public DatabaseInfoProvider {
public:
    std::vector<std::string> driverNames() const override { return {"DBFNTX"}; }
    std::vector<LoggedTable> openTables() const override;
};

std::vector<LoggedTable> WorkAreasReport::openTables() const {
    std::vector<LoggedTable> out;
    xbase::WorkAreas& areas = workAreas();
    // Areas run from 1 to kMaxAreas; empty areas and aliases without a table are skipped, so slot
    // keeps the real area number, with gaps.
    for (int n = 1; n <= xbase::WorkAreas::kMaxAreas; ++n) {
        std::string alias = areas.aliasOf(n);
        if (alias.empty()) continue;
        xbase::Table* t = areas.table(alias);
        if (!t) continue;
        LoggedTable lt;
        lt.slot = n;
        lt.current = n == areas.selected();
        lt.alias = alias;
        lt.driver = "DBFNTX";
        lt.recNo = t->recNo();
        lt.recCount = t->recordCount();
        lt.bof = t->bof();
        lt.eof = t->eof();
        // At most 15 indexes are listed per table; the controlling one is the index whose position
        // equals the table's order.
        for (int j = 1; j <= t->indexCount() && j <= 15; ++j)
            lt.indexes.push_back({t->index(j)->keyExpression(), fileNameOf(t->index(j)->path()), j == t->order()});
        out.push_back(std::move(lt));
    }
    return out;
}

// Repeats `attempt` as the lock routines do: once at once, then until it
// succeeds while the limit (0: none) has not run out. `retry` tells whether
// a failed attempt is worth repeating.
template <typename Attempt, typename Retry>
bool withRetries(double limit, Attempt attempt, Retry retry) {
    // The first attempt is made before the clock is read, so an immediate success never pauses,
    // and a failure that retry() rejects returns without waiting.
    if (attempt()) return true;
    if (!retry()) return false;
    DayClock& clock = dayClock();
    const double start = clock.seconds();
    // limit <= 0 means no limit. Elapsed time is the absolute difference of two readings, so a
    // wrap at midnight ends the wait. Example: starting at 86399.99 with limit 5, the reading
    // after one pause is about 0.01, which gives about 86399.98 elapsed and stops the loop.
    while (limit <= 0 || elapsedSeconds(start, clock.seconds()) < limit) {
        clock.pause(kRetryPause);
        if (attempt()) return true;
        if (!retry()) return false;
    }
    return false;
}

// Every failure path of OPEN comes through here, so each one shows the message under the open
// title and leaves no lock held.
bool openFailed(const std::string& text, const std::string& description) {
    operatorUi().alert(T(text) + description, T(kOpenTitle));
    unlockAll();
    return false;
}

// A permanent table must carry every field of its catalogue entry, of the
// catalogued type: the program reads them by name. A missing or mistyped one
// is reported naming the table and the field.
bool fieldsAsCatalogued(const xbase::Table& table, const std::string& alias, const std::string& file) {
    const TableDef* def = findTable(alias);
    // Tables absent from the catalogue are not checked. Neither is a table whose alias's catalogue
    // file differs from the file opened, such as RAWMAT opened under the alias COMPANY.
    if (!def || !sameName(def->fileName, file)) return true;
    for (const xbase::FieldDef& want : def->fields) {
        const int i = table.fieldIndex(want.name);
        // A missing field gets no type letter in the description; a mistyped one has the
        // catalogued letter appended.
        const char* problem = i < 0 ? " is missing" : table.fields()[i].type != want.type ? " is not of type " : nullptr;
        if (!problem) continue;
        ErrorRecord e;
        e.genCode = gen::kCorruption;
        e.subsystem = "DBFNTX";
        e.subCode = 1000 + gen::kCorruption;
        e.description = "table " + def->alias + ": field " + want.name + problem + (i < 0 ? "" : std::string(1, want.type));
        e.fileName = table.path();
        e.operation = "open";
        e.canDefault = true;
        // Only the first problem found is raised; the function returns false right after it.
        raiseError(e);
        return false;
    }
    return true;
}

// Makes the index of `table` controlling: built anew when `rebuild`, else opened.
bool attachIndex(xbase::Table& table, const std::string& indexPath, const std::string& keyExpression,
                 const std::string& alias, bool rebuild) {
    xbase::KeyFunction key = keyFunction(keyExpression, alias);
    if (!key) return false;
    // Indexes already on the table are closed first, so the one attached is its only index; the
    // opened one becomes controlling through setOrder(1).
    table.closeIndexes();
    if (rebuild) return table.createIndex(indexPath, keyExpression, key);
    if (!table.openIndex(indexPath, key, keyExpression)) return false;
    table.setOrder(1);
    return true;
}

// The text after `key` in index order: its last byte one higher, carrying
// into the byte before when it is already the highest; empty when every
// byte is the highest.
std::string nextGroup(std::string key) {
    while (!key.empty()) {
        unsigned char last = static_cast<unsigned char>(key.back());
        if (last < 0xFF) {
            key.back() = static_cast<char>(last + 1);
            return key;
        }
        key.pop_back();
    }
    return key;
}

}  // namespace

// A function-local static, built on first use and shared by every routine in the process.
xbase::WorkAreas& workAreas() {
    static xbase::WorkAreas areas;
    return areas;
}

xbase::Table* currentTable() { return workAreas().current(); }

void installTableLayer() {
    // call_once makes repeated calls wire things only once; report is static, so the pointer given
    // to the error log stays valid.
    static std::once_flag once;
    std::call_once(once, [] {
        static WorkAreasReport report;
        setFieldResolver(&workAreas());
        setCloseAllTables([] { workAreas().closeAll(); });
        setDatabaseInfoProvider(&report);
        registerDataFunctions();
    });
}

void unlockAll() {
    xbase::WorkAreas& areas = workAreas();
    for (int n = 1; n <= xbase::WorkAreas::kMaxAreas; ++n) {
        std::string alias = areas.aliasOf(n);
        if (alias.empty()) continue;
        if (xbase::Table* t = areas.table(alias)) t->unlockAll();
    }
}

bool OPEN(const std::string& folder, const std::string& file, const std::string& keyExpression, bool exclusive,
          const std::string& description, const std::string& indexFile, const std::string& alias) {
    MP_CALL_LEVEL("OPEN");
    // Without an alias the file name is the alias. A table already open under it is closed first,
    // so OPEN replaces it rather than failing.
    const std::string name = alias.empty() ? file : alias;
    workAreas().close(name);
    const std::string base = folder + file;
    if (!fileExists(base + ".DBF")) return openFailed("ไม่พบแฟ้ม ", description);
    // NET_USE retries for up to kOpenLimit seconds while another process holds the table.
    if (!NET_USE(base, exclusive, kOpenLimit, name)) return openFailed("ไม่สามารถเปิดแฟ้ม ", description);
    xbase::Table* table = workAreas().table(name);
    // A catalogue mismatch closes the table again, so a failed OPEN leaves nothing open under the
    // alias.
    if (!fieldsAsCatalogued(*table, name, file)) {
        workAreas().close(name);
        return openFailed("ไม่สามารถเปิดแฟ้ม ", description);
    }
    if (!keyExpression.empty()) {
        const std::string indexPath = folder + indexFile;
        // The index is rebuilt on every exclusive open and built when its file is missing. A
        // shared open uses the existing file as it is, even when records were added without it.
        const bool build = exclusive || !fileExists(indexPath + ".NTX");
        if (!attachIndex(*table, indexPath, keyExpression, name, build)) {
            workAreas().close(name);
            return openFailed("ไม่สามารถเปิดแฟ้ม ", description);
        }
        // Starts on the first record in index order.
        table->goTop();
    }
    unlockAll();
    workAreas().select(name);
    return true;
}

bool openTable(const TableDef& t, bool exclusive) {
    return OPEN(folderSetting(t.folder), t.fileName, t.keyExpression, exclusive, t.description, t.indexName,
                t.alias);
}

bool NET_USE(const std::string& path, bool exclusive, double limit, const std::string& alias) {
    MP_CALL_LEVEL("NET_USE");
    DayClock& clock = dayClock();
    const double start = clock.seconds();
    xbase::OpenOptions options;
    options.exclusive = exclusive;
    for (bool first = true;; first = false) {
        // Checked before each attempt, with no time check when limit is 0; only attempts after the
        // first are preceded by a pause.
        if (limit > 0 && limit - elapsedSeconds(start, clock.seconds()) <= 0) return false;
        if (!first) clock.pause(kRetryPause);
        const int area = workAreas().open(path, alias, options);
        // When the busy indication is clear, the result is final: success, or a failure the
        // handler has reported. When it is set, any area that did open is closed and the loop
        // tries again.
        if (!isBusy()) return area != 0;
        if (area != 0) workAreas().closeArea(area);
    }
}

bool REC_LOCK(double limit) {
    MP_CALL_LEVEL("REC_LOCK");
    xbase::Table* t = currentTable();
    // At the end of the table there is no record to lock, so it refuses without waiting.
    if (!t || t->eof()) return false;
    return withRetries(limit, [t] { return t->lockRecord(); }, [] { return true; });
}

bool FIL_LOCK(double limit) {
    MP_CALL_LEVEL("FIL_LOCK");
    xbase::Table* t = currentTable();
    if (!t) return false;
    return withRetries(limit, [t] { return t->lockFile(); }, [] { return true; });
}

bool ADD_REC(double limit) {
    MP_CALL_LEVEL("ADD_REC");
    xbase::Table* t = currentTable();
    if (!t) return false;
    // Only a busy append lock is worth waiting for; any other failure has
    // been reported and would fail again.
    return withRetries(limit, [t] { return t->append() && !isBusy(); }, [] { return isBusy(); });
}

MarkOutcome markAsAsked(const xbase::Table* t, bool mark, const std::function<bool()>& toggle) {
    // A null table, or one at its end, always runs the toggle. Otherwise a record already deleted
    // when mark is true, or not deleted when mark is false, is left alone.
    if (t && !t->eof() && t->deleted() == mark) return mark ? MarkOutcome::AlreadyMarked : MarkOutcome::NotMarked;
    return toggle() ? MarkOutcome::Changed : MarkOutcome::Unchanged;
}

KeptPlace::KeptPlace(xbase::Table* t)
    : m_table(t), m_place(t ? t->place() : xbase::Table::Place{}), m_selected(workAreas().selected()) {}

KeptPlace::~KeptPlace() {
    // The table's place is restored before the area is reselected; goPlace acts on the kept table,
    // whichever area is selected.
    if (m_table) m_table->goPlace(m_place);
    workAreas().select(m_selected);
}

bool E_SEEK(const std::string& key) {
    MP_CALL_LEVEL("E_SEEK");
    xbase::Table* t = currentTable();
    // With no current table there is nothing to position, and the result is still true.
    if (!t) return true;
    const std::string after = nextGroup(key);
    // An empty result means the key was empty or all 0xFF bytes; no key can follow, so the table
    // goes past its end.
    if (after.empty()) {
        t->goPastEnd();
        return true;
    }
    // Seeks the incremented text, so key "AB" looks for "AC" and lands on the first record at or
    // after it.
    t->seek(after, true);
    return true;
}

std::string CONSEC(const std::string& mode, double start) {
    MP_CALL_LEVEL("CONSEC");
    // Returned unchanged when the counter table cannot be opened within kOpenLimit.
    std::string result = "0000000000";
    const TableDef& def = *findTable("CONSEC");
    const std::string alias = def.fileName;
    // Opened exclusive, so only one process at a time reads and advances the counter.
    if (NET_USE(tableBase(def), true, kOpenLimit, alias)) {
        xbase::Table* t = workAreas().table(alias);
        t->goTo(1);
        const double counter = t->value("CSNO").number();
        // Padded to kNumberWidth digits; a counter of 12345678902 gives its last ten digits,
        // "2345678902".
        result = ZERO(counter, kNumberWidth);
        // Only an upper-case W starts writing, so "w" only reads and "WRITE" writes.
        if (!mode.empty() && mode[0] == 'W') {
            // An empty counter table gets its record 1 rather than handing
            // out the same number for ever.
            const bool ready = t->eof() ? t->append() : REC_LOCK(0);
            if (ready) {
                // A non-zero start replaces the stored counter. Example: start 41 stores 42, while
                // the number returned is still the old counter.
                const double next = start == 0 ? counter + 1 : start + 1;
                t->setValue("CSNO", Value(next));
                t->commit();
            }
            unlockAll();
        }
        workAreas().close(alias);
    }
    // Selected on every path, including when the counter could not be opened.
    workAreas().select("WDATA");
    return result;
}

}  // namespace mp
