/*
 * Registers the data helpers as functions of the expression language. Each entry gives a name, a
 * minimum and maximum argument count, a lambda and an error subcode. Each lambda converts its
 * arguments with the expr helpers and calls the helper of the same name, passing back its result.
 * The subcodes run 3101 to 3120, one per function, but not in registration order: GETDAY and
 * SHOWIMAGE take 3119 and 3120 ahead of INDENT's 3116.
 */
#include "data/form_functions.h"

#include "data/helpers.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "expr/functions.h"

namespace mp {

using expr::Arguments;
using expr::dateArg;
using expr::intArg;
using expr::logicalArg;
using expr::numberArg;
using expr::registerFunction;
using expr::textArg;
using expr::widthArg;

// The subcodes of the helpers' error records are ours, from 3101 on, one per
// function (doc/expressions.md lists them).

void registerDataFunctions() {
    registerFunction("ZERO", 2, 2, [](const Arguments& a) -> Value { return ZERO(numberArg(a, 0), widthArg(a, 1)); }, 3101);
    registerFunction("ZERO2", 2, 2, [](const Arguments& a) -> Value { return ZERO2(numberArg(a, 0), widthArg(a, 1)); }, 3102);
    registerFunction("XROUND", 2, 2, [](const Arguments& a) -> Value { return XROUND(numberArg(a, 0), intArg(a, 1)); }, 3103);
    registerFunction("EQCHECK", 3, 4, [](const Arguments& a) -> Value {
        // The fourth argument may be left out or nil. Either way it counts as false, and
        // logicalArg is called only when a non-nil value is there.
        return EQCHECK(textArg(a, 0), numberArg(a, 1), numberArg(a, 2), a.size() > 3 && !a[3].isNil() && logicalArg(a, 3));
    }, 3104);
    registerFunction("SELCOLOR", 1, 1, [](const Arguments& a) -> Value { return SELCOLOR(logicalArg(a, 0)); }, 3105);
    registerFunction("MONTHNAME", 1, 1, [](const Arguments& a) -> Value { return MONTHNAME(intArg(a, 0)); }, 3106);
    registerFunction("BCYEAR", 1, 1, [](const Arguments& a) -> Value { return BCYEAR(dateArg(a, 0)); }, 3107);
    registerFunction("FIRSTDAY", 1, 1, [](const Arguments& a) -> Value { return FIRSTDAY(dateArg(a, 0)); }, 3108);
    registerFunction("LASTDAY", 1, 1, [](const Arguments& a) -> Value { return LASTDAY(dateArg(a, 0)); }, 3109);
    registerFunction("BIN2DEC", 1, 1, [](const Arguments& a) -> Value { return BIN2DEC(textArg(a, 0)); }, 3110);
    registerFunction("DEC2BIN", 1, 1, [](const Arguments& a) -> Value { return DEC2BIN(numberArg(a, 0)); }, 3111);
    registerFunction("HEX2DEC", 1, 1, [](const Arguments& a) -> Value { return HEX2DEC(textArg(a, 0)); }, 3112);
    registerFunction("HEX2BIN", 1, 1, [](const Arguments& a) -> Value { return HEX2BIN(textArg(a, 0)); }, 3113);
    // TDELAY and SHOWIMAGE use the comma operator: the helper runs, and the expression gets an
    // empty Value back.
    registerFunction("TDELAY", 1, 1, [](const Arguments& a) -> Value { return TDELAY(numberArg(a, 0)), Value(); }, 3114);
    registerFunction("SPLIT", 2, 4, [](const Arguments& a) -> Value {
        // The separator defaults to "," and the fourth argument to "N" when the call gives only
        // two or three arguments.
        return SPLIT(textArg(a, 0), intArg(a, 1), textArg(a, 2, ","), textArg(a, 3, "N"));
    }, 3115);
    registerFunction("GETDAY", 3, 3, [](const Arguments& a) -> Value {
        return GETDAY(textArg(a, 0), textArg(a, 1), dateArg(a, 2));
    }, 3119);
    registerFunction("SHOWIMAGE", 2, 2, [](const Arguments& a) -> Value {
        return SHOWIMAGE(textArg(a, 0), textArg(a, 1)), Value();
    }, 3120);
    // INDENT takes no arguments; its minimum and maximum are both 0.
    registerFunction("INDENT", 0, 0, [](const Arguments&) -> Value { return INDENT(); }, 3116);
    registerFunction("INDENT2", 1, 1, [](const Arguments& a) -> Value { return INDENT2(textArg(a, 0)); }, 3117);
    // The second argument defaults to 0 when CONSEC is called with one.
    registerFunction("CONSEC", 1, 2, [](const Arguments& a) -> Value { return CONSEC(textArg(a, 0), numberArg(a, 1, 0)); }, 3118);
}

}  // namespace mp
