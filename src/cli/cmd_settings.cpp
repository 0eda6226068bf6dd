// mixplant-cli settings: every setting and further value the program starts
// with, one NAME=value per line; `settings set` and `settings running-number`
// change what the variables dialog changes, with its checks, and write them
// through SAVEINI and CONSEC as the dialog does (area 14, level 1, as its
// menu entry).

#include "settings/settings.h"
#include "cli/command.h"
#include "cli/login.h"
#include "maintenance/settings_dialogs.h"
#include "platform/runtime/cp874.h"

namespace mp::cli {
namespace {

const char* kUsage =
    "settings [set NAME=VALUE... | running-number N]\n"
    "           print every setting; or change those of the settings dialog (CDRV1..4, CCPORT, CMPORT,\n"
    "           CPAGEL, CPLENGHT, CMIXTYPE, CPREVIEW, CAUTOC, CWLIMIT, CSTILLW, CDISTIME, CBACKLOOP) or the\n"
    "           number the next new order receives";

int usage(const std::string& why) {
    err("mixplant-cli: settings: " + why + "\nusage: mixplant-cli [--ini PATH] " + kUsage + "\n");
    return 2;
}

// Applies the changes to the dialog's values; false after the message.
bool applyChanges(const std::vector<std::string>& pairs, maintenance::VariableValues& v) {
    for (const std::string& p : pairs) {
        const size_t eq = p.find('=');
        std::string name = p.substr(0, eq), why;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (eq == std::string::npos || !maintenance::setVariable(v, name, utf8ToCp874(p.substr(eq + 1)), why)) {
            err("mixplant-cli: settings: " + (eq == std::string::npos ? "give NAME=VALUE, not " + p : why) + "\n");
            return false;
        }
    }
    return true;
}

bool runningNumber(const std::string& text, double& out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stod(text);
    return true;
}

int change(Context& ctx) {
    const std::string& what = ctx.args[0];
    if (what == "set" && ctx.args.size() < 2) return usage("set needs NAME=VALUE");
    if (what == "running-number" && ctx.args.size() != 2) return usage("running-number needs N");
    double number = 0;
    if (what == "running-number" && !runningNumber(ctx.args[1], number))
        return usage("the running number is a whole number of up to ten digits");
    if (what != "set" && what != "running-number") return usage("no settings " + what);
    if (!cliLogin(ctx, rights::kSettings)) return 1;
    maintenance::VariableValues v;
    if (!maintenance::loadVariables(v)) return 1;
    if (what == "set" && !applyChanges({ctx.args.begin() + 1, ctx.args.end()}, v)) return 1;
    if (what == "running-number") v.runningNumber = number;
    return maintenance::saveVariables(v) ? 0 : 1;
}

int runSettings(Context& ctx) {
    if (!ctx.args.empty()) return change(ctx);
    for (const auto& [name, value] : settingValues(settings())) out(name + "=" + value.toDisplay() + "\n");
    return 0;
}

Registrar reg{"settings", kUsage, &runSettings};

}  // namespace
}  // namespace mp::cli
