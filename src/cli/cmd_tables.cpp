// mixplant-cli tables check: walks every permanent table of the site and its
// index and prints every problem (exit 1 when there is any). Needs the file
// maintenance right (rights::kReindex).
// mixplant-cli tables dump ALIAS: the records in index order as tab-separated
// UTF-8 lines, a header line first, the deleted mark ("*") in the first
// column. Needs the viewing right of the table's function area.

#include <cctype>
#include <string>
#include <vector>

#include "cli/login.h"
#include "data/catalogue.h"
#include "data/keys.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/files.h"
#include "platform/xbase/maintenance.h"
#include "platform/runtime/text.h"

namespace mp::cli {
namespace {

const char* const kUsage = "usage: mixplant-cli --user CODE --password PW tables check | tables dump ALIAS\n";

int runCheck(Context& ctx) {
    if (!cliLogin(ctx, rights::kReindex)) return 1;
    workAreas().closeAll();
    int bad = 0;
    for (const TableDef& def : permanentTables()) {
        long records = 0;
        const std::vector<std::string> problems = checkSiteTable(def, records);
        if (problems.empty()) out(def.alias + "\tok\t" + std::to_string(records) + " records\n");
        for (const std::string& p : problems) out(def.alias + "\tPROBLEM\t" + p + "\n");
        bad += problems.empty() ? 0 : 1;
    }
    return bad ? 1 : 0;
}

// The viewing right a dump of `def` needs: a code table's own, the orders
// screen's for production data, the settings' for the rest.
Requirement viewRightOf(const TableDef& def) {
    if (def.codeTable) return rights::codeTable(def.codeTable, rights::CodeAction::Open);
    return def.folder == Folder::Production ? rights::kProductionScreen : rights::kSettings;
}

std::string cell(const xbase::Table& t, int i) {
    const xbase::FieldDef& f = t.fields()[static_cast<size_t>(i)];
    std::string text;
    if (f.type == 'D') {
        Date d = t.value(i).date();
        text = d.isEmpty() ? "" : d.toText();
    } else {
        // A text keeps its leading blanks; a number or a logical is trimmed.
        text = f.type == 'C' ? trimRight(t.record().raw(i)) : trim(t.record().raw(i));
    }
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// The stored passwords are enciphered reversibly, so a dump shows only
// whether a user has one ("******") and never the stored text.
std::string shownCell(const xbase::Table& t, int i) {
    std::string text = cell(t, i);
    if (t.fields()[static_cast<size_t>(i)].name == "PASS_W" && !text.empty()) return "******";
    return text;
}

int runDump(Context& ctx, const std::string& alias) {
    const TableDef* def = findTable(alias);
    if (!def) {
        err("mixplant-cli: tables dump: no table " + alias + "\n");
        return 2;
    }
    if (!cliLogin(ctx, viewRightOf(*def))) return 1;
    if (!openTable(*def)) return 1;
    xbase::Table& t = *currentTable();
    std::string line = "DELETED";
    for (const xbase::FieldDef& f : t.fields()) line += "\t" + f.name;
    out(line + "\n");
    for (t.goTop(); !t.eof(); t.skip(1)) {
        line = t.deleted() ? "*" : "";
        for (int i = 0; i < static_cast<int>(t.fields().size()); ++i) line += "\t" + shownCell(t, i);
        out(line + "\n");
    }
    return 0;
}

int runTables(Context& ctx) {
    const std::vector<std::string>& a = ctx.args;
    if (a.size() == 1 && a[0] == "check") return runCheck(ctx);
    if (a.size() == 2 && a[0] == "dump") return runDump(ctx, a[1]);
    err(std::string("mixplant-cli: tables: expected check or dump ALIAS\n") + kUsage);
    return 2;
}

Registrar reg{"tables",
              "tables check      walk every table and index, list every problem (rights: area 9, level 1)\n"
              "tables dump ALIAS the records in index order, tab-separated, deleted mark first",
              &runTables};

}  // namespace
}  // namespace mp::cli
