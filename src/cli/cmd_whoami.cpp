// mixplant-cli whoami: logs in and prints the user code, the fourteen rights
// levels as one line of digits, then one line per function area.

#include <string>

#include "settings/settings.h"
#include "app/users/users.h"
#include "cli/login.h"

namespace mp::cli {
namespace {

int runWhoami(Context& ctx) {
    if (!ctx.args.empty()) {
        err("mixplant-cli: whoami takes no arguments\n");
        return 2;
    }
    if (!cliLogin(ctx, rights::kNone)) return 1;
    std::string levels;
    for (Area area : allAreas()) levels += std::to_string(userLevel(area));
    out(settings().CUSER + "\n" + levels + "\n");
    for (Area area : allAreas())
        out(std::to_string(areaPosition(area)) + "\t" + std::to_string(userLevel(area)) + "\t" + areaCaption(area) +
            "\n");
    return 0;
}

Registrar reg{"whoami", "whoami            log in and print the user code and the 14 rights levels", &runWhoami};

}  // namespace
}  // namespace mp::cli
