// The shared parts of the production and code commands (see
// production_support.h). This file registers no command of its own.

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "batching/orders.h"
#include "batching/production_records.h"
#include "cli/login.h"
#include "cli/production_support.h"
#include "platform/runtime/cp874.h"

namespace mp::cli {

bool Options::flag(const std::string& name) const {
    for (const std::string& f : flags)
        if (f == name) return true;
    return false;
}

// When a value option is given several times, the last one wins; an absent option gives an empty
// string.
std::string Options::value(const std::string& name) const {
    std::string v;
    for (auto [it, end] = values.equal_range(name); it != end; ++it) v = it->second;
    return v;
}

// Every value given for the option; an absent option gives an empty vector.
std::vector<std::string> Options::all(const std::string& name) const {
    std::vector<std::string> v;
    for (auto [it, end] = values.equal_range(name); it != end; ++it) v.push_back(it->second);
    return v;
}

// Sorts args into words, known flags and known value options, where a value option takes the next
// argument as its value. Words and values are converted from UTF-8 to code page 874; flags are
// not.
bool parseOptions(const std::string& command, const std::vector<std::string>& args,
                  const std::vector<std::string>& flagNames, const std::vector<std::string>& valueNames,
                  Options& out) {
    auto known = [](const std::vector<std::string>& names, const std::string& n) {
        for (const std::string& k : names)
            if (k == n) return true;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Anything shorter than three characters or not starting with -- is a word, so a lone "--"
        // or "-x" counts as a word too.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            out.words.push_back(utf8ToCp874(a));
            continue;
        }
        const std::string name = a.substr(2);
        if (known(flagNames, name)) {
            out.flags.push_back(name);
        } else if (known(valueNames, name) && i + 1 < args.size()) {
            out.values.emplace(name, utf8ToCp874(args[++i]));
        } else {
            err("mixplant-cli: " + command + ": " +
                (known(valueNames, name) ? "option " + a + " needs a value" : "unknown option " + a) + "\n");
            return false;
        }
    }
    return true;
}

// strtod must consume the whole text, and the character check then also refuses forms strtod
// accepts, such as "1e3", "inf" or leading blanks.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return false;
    return true;
}

// Only the DD/MM/YYYY shape is checked here; Date::parse decides the rest, and an empty result
// counts as refused.
bool parseDate(const std::string& text, Date& out) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    out = Date::parse(text);
    return !out.isEmpty();
}

// Accepts HH:MM:SS with two digits in each part, so "23:59:59" passes but "24:00:00" and "9:05:00"
// do not.
bool validTime(const std::string& t) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return std::atoi(t.substr(0, 2).c_str()) < 24 && std::atoi(t.substr(3, 2).c_str()) < 60 &&
           std::atoi(t.substr(6, 2).c_str()) < 60;
}

// Maps a mark-deleted outcome to an exit status; Unchanged gives 1 without a message, and the
// other failures print one.
int markStatus(const std::string& command, const std::string& what, MarkOutcome outcome) {
    switch (outcome) {
        case MarkOutcome::Changed: return 0;
        case MarkOutcome::AlreadyMarked: fail(command, "the " + what + " is already marked deleted"); return 1;
        case MarkOutcome::NotMarked: fail(command, "the " + what + " is not marked deleted"); return 1;
        case MarkOutcome::Unchanged: return 1;
    }
    return 1;
}

bool openProduction(Context& ctx, Requirement need) {
    if (!cliLogin(ctx, need)) return false;
    return openProductionTables();
}

void fail(const std::string& command, const std::string& text) { err("mixplant-cli: " + command + ": " + text + "\n"); }

// Failures are reported under the command name "order", whatever command called this.
bool locateOrder(const std::string& order) {
    switch (findOrder(order)) {
        case OrderLookup::Found: return true;
        case OrderLookup::Ambiguous:
            fail("order", "several orders carry the number " + order + "; give the order key instead");
            return false;
        case OrderLookup::NotFound: break;
    }
    fail("order", "no order " + order);
    return false;
}

bool locateLine(const std::string& line) {
    if (findLine(line)) return true;
    fail("line", "the order has no line " + line);
    return false;
}

// Checks text against the width of a field of the production table under alias; the message gives
// the width only when both the table and the field are found.
bool fitsField(const std::string& command, const std::string& option, const char* alias, const char* field,
               const std::string& text) {
    const xbase::Table* t = production::table(alias);
    if (production::fitsText(t, field, text)) return true;
    const int i = t ? t->fieldIndex(field) : -1;
    fail(command, "--" + option + " is too long" +
                      (i >= 0 ? " (" + std::to_string(t->fields()[i].width) + " characters at most)" : std::string()));
    return false;
}

// Each entry is SLOT=VALUE with a whole SLOT from 1 to 8, so "3=12.5" sets values[2] to 12.5. A
// bad entry stops the loop at once, and the entries before it stay applied.
bool applySlotValues(const std::vector<std::string>& given, std::array<double, 8>& values) {
    for (const std::string& g : given) {
        const size_t eq = g.find('=');
        double slot = 0, value = 0;
        if (eq == std::string::npos || !parseNumber(g.substr(0, eq), slot) || !parseNumber(g.substr(eq + 1), value) ||
            slot < 1 || slot > 8 || slot != static_cast<int>(slot))
            return false;
        values[static_cast<int>(slot) - 1] = value;
    }
    return true;
}

// Two decimals, so 7 gives "7.00".
std::string kg(double n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", n);
    return buf;
}

}  // namespace mp::cli
