/*
 * Sets up a site and checks it against the catalogue. It creates the configured folders, writes
 * each permanent table empty with its index, seeds the CONSEC running-number record, and reports
 * for one table what differs from its catalogue entry. checkSiteTable opens the file directly
 * through the xbase engine rather than the work areas. It then runs the field check, the index
 * check when the entry is indexed, and the engine's own checks, collecting every problem as text.
 * Creation goes through openTable and the work areas, and createPermanentTables creates every
 * table before it appends the CONSEC record through appendRecord.
 */
#include "data/site_setup.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "data/keys.h"
#include "data/table_access.h"
#include "platform/runtime/files.h"
#include "platform/runtime/text.h"
#include "platform/xbase/maintenance.h"
#include "platform/xbase/table.h"

namespace mp {

namespace {

// The catalogue's fields the file lacks or holds with another type.
void checkFields(const TableDef& def, const xbase::Table& t, std::vector<std::string>& problems) {
    // Fields are matched by name and type letter only; width and decimals are not compared, and
    // fields the file has beyond the catalogue are not reported.
    for (const xbase::FieldDef& f : def.fields) {
        const int i = t.fieldIndex(f.name);
        if (i < 0)
            problems.push_back("field " + f.name + " missing");
        else if (t.fields()[static_cast<size_t>(i)].type != f.type)
            problems.push_back("field " + f.name + " is not of type " + std::string(1, f.type));
    }
}

// A missing .NTX is reported before any open is tried, and each failure returns at once, so later
// steps never read an index that is not attached.
void checkIndex(const TableDef& def, xbase::Table& t, std::vector<std::string>& problems) {
    const std::string index = folderSetting(def.folder) + def.indexName + ".NTX";
    if (!fileExists(index)) {
        problems.push_back("index " + findFile(index) + " missing");
        return;
    }
    xbase::KeyFunction key = keyFunction(def.keyExpression, def.alias);
    if (!key || !t.openIndex(folderSetting(def.folder) + def.indexName, key)) {
        problems.push_back("index " + findFile(index) + " cannot be opened");
        return;
    }
    // Index 1 is the one just opened; its stored key expression, not the one passed in, shows
    // whether the file was built on another key.
    const std::string stored = t.index(1)->keyExpression();
    if (!sameName(stored, def.keyExpression))
        problems.push_back("index key is \"" + stored + "\", not \"" + def.keyExpression + "\"");
}

}  // namespace

std::vector<std::string> checkSiteTable(const TableDef& def, long& records) {
    std::vector<std::string> problems;
    const std::string path = tableBase(def) + ".DBF";
    if (!fileExists(path)) return {"table " + findFile(path) + " missing"};
    auto t = xbase::Table::open(tableBase(def), {false, true});
    if (!t) return {"table " + findFile(path) + " cannot be opened"};
    // records is set only once the table opens; on the early returns above it keeps the caller's
    // value.
    records = t->recordCount();
    checkFields(def, *t, problems);
    if (def.indexed()) checkIndex(def, *t, problems);
    for (const std::string& p : xbase::checkTable(*t)) problems.push_back(p);
    // Only CONSEC has a required record, since CONSEC reads its running number from record 1.
    if (def.alias == "CONSEC" && records < 1) problems.push_back("record 1 (the running number) missing");
    return problems;
}


bool createSiteFolders(std::string& why) {
    std::vector<std::string> folders;
    for (Folder f : {Folder::Tables, Folder::Production, Folder::Backup, Folder::Work})
        folders.push_back(folderSetting(f));
    // The picture folder sits inside the tables folder and comes after it in the list.
    folders.push_back(folderSetting(Folder::Tables) + "IMAGE\\");
    for (const std::string& plant : folders) {
        // A drive of the plant's Windows computer ("A:\" for the backup
        // diskette) is no folder to make here.
        if (plant.size() >= 2 && std::isalpha(static_cast<unsigned char>(plant[0])) && plant[1] == ':') continue;
        std::string path = findFile(plant);
        // When findFile gives an empty path, the current folder is used, which already exists.
        if (path.empty()) path = ".";
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        // An error counts only when the folder still does not exist afterwards; the first such
        // folder stops the loop with its message in why.
        if (ec && !directoryExists(plant)) {
            why = plant + ": " + ec.message();
            return false;
        }
    }
    return true;
}

std::vector<std::string> existingTables() {
    std::vector<std::string> out;
    for (const TableDef& t : permanentTables())
        if (fileExists(tableBase(t) + ".DBF")) out.push_back(t.alias);
    return out;
}

bool createTable(const TableDef& table) {
    std::string path = findFile(tableBase(table) + ".DBF");
    if (!xbase::Table::create(path, table.fields)) return false;
    if (!table.indexed()) return true;
    // An exclusive open builds the index.
    bool ok = openTable(table, true);
    // Closed whether or not the exclusive open succeeded, so the table is left closed on both
    // outcomes.
    workAreas().close(table.alias);
    return ok;
}

bool createPermanentTables() {
    for (const TableDef& t : permanentTables())
        if (!createTable(t)) return false;
    // Record 1 of CONSEC is seeded with 1, the value CONSEC hands out as the first number.
    const TableDef& consec = *findTable("CONSEC");
    if (!openTable(consec, true)) return false;
    bool ok = appendRecord(consec.alias, {{"CSNO", Value(1)}});
    workAreas().close(consec.alias);
    return ok;
}

bool appendRecord(const std::string& alias, const FieldValues& values) {
    // ADD_REC(0) waits without limit while the append lock is busy; on success the new blank
    // record is current and locked.
    if (!workAreas().select(alias) || !ADD_REC(0)) return false;
    xbase::Table* t = currentTable();
    bool ok = true;
    // The call comes before && so every field is assigned even after one is refused; ok ends false
    // if any was.
    for (const auto& [name, value] : values) ok = t->setValue(name, value) && ok;
    // Commit runs even when a field was refused, so the record keeps the values that were
    // accepted.
    ok = t->commit() && ok;
    // Releases locks in every open table, not only in the one appended to.
    unlockAll();
    return ok;
}

}  // namespace mp
