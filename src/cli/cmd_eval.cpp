// mixplant-cli eval EXPR [--open ALIAS...]: evaluates one form expression with
// the settings and the program's functions in place and prints its type
// letter, a colon and its text form ("C: 1234.57" for STR(1234.567,8,2)).
// With a user given (--user or MIXPLANT_USER) the command logs in first, so
// CUSER and the user's values are there. --open opens tables of the
// catalogue by alias (several after one --open, or --open repeated), each
// with its index, at its first record, with the relations the production
// screens set between them; the first one named is the current table, so a
// plant can try a form line against its own data. Opening tables needs the
// login. An expression that fails is reported by the program's error handler
// on standard error and gives exit status 3.

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/login.h"
#include "data/catalogue.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "expr/evaluator.h"
#include "platform/runtime/cp874.h"
#include "settings/rights.h"

namespace mp::cli {
namespace {

constexpr int kExpressionFailed = 3;
constexpr const char* kUsage = "usage: mixplant-cli [--ini PATH] [--user U --password P] eval EXPR [--open ALIAS...]\n";

int usage(const std::string& why) {
    err("mixplant-cli: eval: " + why + "\n" + kUsage);
    return 2;
}

struct EvalArgs {
    std::string expression;
    std::vector<std::string> aliases;
};

// The expression and the aliases after --open (also "A,B"). False (told) otherwise.
bool parseEvalArgs(const std::vector<std::string>& args, EvalArgs& out) {
    bool expressionSeen = false, inOpen = false, openSeen = false;
    for (const std::string& a : args) {
        if (a == "--open") {
            inOpen = openSeen = true;
            continue;
        }
        if (inOpen && a.rfind("--", 0) != 0) {
            for (size_t from = 0; from <= a.size();) {
                const size_t comma = std::min(a.find(',', from), a.size());
                if (comma > from) out.aliases.push_back(a.substr(from, comma - from));
                from = comma + 1;
            }
            continue;
        }
        if (a.rfind("--", 0) == 0 && a.size() > 2) return usage("unknown option " + a), false;
        if (expressionSeen) return usage("eval takes one expression"), false;
        out.expression = a;
        expressionSeen = true;
    }
    if (!expressionSeen) return usage("eval takes one expression"), false;
    if (openSeen && out.aliases.empty()) return usage("--open needs the alias of a table"), false;
    return true;
}

// Every relation of the screens whose two tables are both open.
void setScreenRelations() {
    xbase::WorkAreas& areas = workAreas();
    for (const RelationDef& r : screenRelations())
        if (areas.table(r.parent) && areas.table(r.child))
            areas.setRelation(r.parent, r.child, keyFunction(r.key, r.parent), r.key);
}

bool isRelatedChild(const std::string& alias) {
    const xbase::WorkAreas& areas = workAreas();
    for (const RelationDef& r : screenRelations())
        if (sameName(r.child, alias) && areas.table(r.parent)) return true;
    return false;
}

// Opens the tables shared, the first named current. False (told) when one is
// not in the catalogue or cannot be opened (OPEN has said why).
bool openTables(const std::vector<std::string>& aliases) {
    for (const std::string& alias : aliases) {
        const TableDef* def = findTable(alias);
        if (!def) {
            err("mixplant-cli: eval: no table " + alias + " in the catalogue\n");
            return false;
        }
        if (!workAreas().table(def->alias) && !openTable(*def)) return false;
    }
    setScreenRelations();
    // Parents to their first record, so that their children follow them.
    for (const std::string& alias : aliases)
        if (!isRelatedChild(alias)) workAreas().table(findTable(alias)->alias)->goTop();
    workAreas().select(findTable(aliases.front())->alias);
    return true;
}

int runEval(Context& ctx) {
    EvalArgs a;
    if (!parseEvalArgs(ctx.args, a)) return 2;
    const bool login = !ctx.user.empty() || !a.aliases.empty();
    if (login && !cliLogin(ctx, rights::kNone)) return 1;
    if (!a.aliases.empty() && !openTables(a.aliases)) return 1;
    // The command line is UTF-8; expressions, like the forms, are code page 874.
    std::optional<Value> value = expr::tryEvaluate(utf8ToCp874(a.expression));
    if (!value) return kExpressionFailed;  // the handler has already said why
    out(std::string(1, value->typeLetter()) + ":" + value->toDisplay() + "\n");
    return 0;
}

Registrar reg{"eval", "eval EXPR [--open ALIAS...]  evaluate a form expression and print TYPE:value", &runEval};

}  // namespace
}  // namespace mp::cli
