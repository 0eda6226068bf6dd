// The helpers as the print and report forms call them: hostile arguments end
// in one error record with the helper's subcode, never in a huge text, a
// wrapped number or a number that is not finite.

#include "data/form_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "expr/evaluator.h"
#include "expr/functions.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

// Fixture that evaluates form expressions as the print and report forms do and checks the error
// records the evaluation leaves with the handler.
class FormFunctions : public ::testing::Test {
protected:
    // Registration runs before each test, and settings are reset so that ZERO2 meets the default
    // CFORMAT picture whatever an earlier test changed.
    void SetUp() override {
        registerDataFunctions();
        defaultSettings(settings());
    }

    // The one error record a hostile expression must leave: general code, the helper's own
    // subcode, and the operation named, which is the helper or the operator that failed.
    struct Fault {
        std::string source;
        int genCode;
        int subCode;
        const char* operation;
    };
    // The handler is cleared before each case, so every source on its own must give the nil Value
    // and exactly one record; a record without a subcode compares as 0.
    void expectFaults(const std::vector<Fault>& cases) {
        for (const Fault& c : cases) {
            handler.errors.clear();
            EXPECT_EQ(expr::evaluate(c.source), Value()) << c.source;
            ASSERT_EQ(handler.errors.size(), 1u) << c.source;
            const ErrorRecord& e = handler.errors[0];
            EXPECT_EQ(e.genCode, c.genCode) << c.source;
            EXPECT_EQ(e.subCode.value_or(0), c.subCode) << c.source;
            EXPECT_EQ(e.operation, c.operation) << c.source;
        }
    }
    // Unlike expectFaults, errors are cleared once for the whole list, so a record left by any one
    // case fails the single check at the end.
    void expectValues(const std::vector<std::pair<std::string, Value>>& cases) {
        handler.errors.clear();
        for (const auto& [source, expected] : cases) EXPECT_EQ(expr::evaluate(source), expected) << source;
        EXPECT_TRUE(handler.errors.empty()) << handler.errors.size() << " errors, first: "
                                            << (handler.errors.empty() ? "" : handler.errors[0].operation);
    }

    // Declared before `scoped`, so it is destroyed after the scope that points at it has already
    // been removed.
    RecordingErrorHandler handler;
    ScopedErrorHandler scoped{&handler};
};

// A width of 65535 is the largest one accepted and 65536 already overflows; a negative width is no
// fault and gives the empty text.
TEST_F(FormFunctions, TextsStopAtTheLongestTextWithStringOverflow) {
    expectFaults({
        {"LEN(ZERO(1, 1000000000))", gen::kStringOverflow, 1209, "ZERO"},
        {"ZERO(1, 65536)", gen::kStringOverflow, 1209, "ZERO"},
        {"ZERO2(1, 300000000)", gen::kStringOverflow, 1209, "ZERO2"},
    });
    // RIGHT over the full 65535 characters shows that the zeros really fill the whole width.
    expectValues({{"LEN(ZERO(1, 65535))", 65535.0}, {"RIGHT(ZERO(12, 65535), 3)", "012"}, {"ZERO(7, -1)", ""}});
}

// Each subcode marks the helper whose whole-number argument does not fit an int; 2147483647 itself
// fits, so SPLIT with it simply finds no such field and gives the empty text.
TEST_F(FormFunctions, WholeNumbersBeyondIntAreArgumentErrorsNotWrappedNumbers) {
    expectFaults({
        {"ZERO(7, 4294967300)", gen::kArgument, 3101, "ZERO"},
        {"ZERO2(7, -4294967300)", gen::kArgument, 3102, "ZERO2"},
        {"XROUND(1.5, 4294967296)", gen::kArgument, 3103, "XROUND"},
        {"MONTHNAME(4294967297)", gen::kArgument, 3106, "MONTHNAME"},
        {"SPLIT('a,b', 4294967298, ',', 'C')", gen::kArgument, 3115, "SPLIT"},
    });
    expectValues({{"MONTHNAME(13)", ""}, {"SPLIT('a,b', 2, ',', 'C')", "b"}, {"SPLIT('a,b', 2147483647, ',', 'C')", ""}});
}

// The overflow is reported where it first happens: by VAL for 400 nines, by "*" for 1e300 squared,
// and by HEX2DEC for 300 F's, which is 16^300 = 2^1200, beyond the double's 2^1024.
TEST_F(FormFunctions, NumbersBeyondTheLargestNeverReachAText) {
    const std::string huge = "VAL(REPLICATE('9',400))";
    const std::string big = "VAL(REPLICATE('9',300))";  // 1e300: held exactly, to its last digit
    expectFaults({
        {"ZERO(" + huge + ", 4)", gen::kNumericOverflow, 1098, "VAL"},
        {"XROUND(" + big + " * " + big + ", 2)", gen::kNumericOverflow, 1083, "*"},
        {"HEX2DEC(REPLICATE('F', 300))", gen::kNumericOverflow, 3112, "HEX2DEC"},
    });
    // XROUND(1, 400) has an infinite scale and returns 1 as it stands; a scale of -400 underflows
    // to 0 and gives a signed zero; 2.5 at 300 places is already held to its last place; the 400
    // leading zeros add nothing because HEX2DEC multiplies from the left.
    expectValues({
        {"ZERO(" + big + ", 6)", "540160"},  // the last digits of the number held, not of a cut text
        {"LEN(ZERO(" + big + ", 400))", 400.0},
        {"ZERO2(" + big + ", 8)", "******.*"},  // the display picture's overflow stars, its point kept
        {"XROUND(1, 400)", 1.0}, {"XROUND(1.26, -400)", 0.0}, {"XROUND(2.5, 300)", 2.5},
        {"HEX2DEC(REPLICATE('0', 400) + '1F')", 31.0},
    });
}

// The two dialogs of the helpers are there for the forms as well.
TEST_F(FormFunctions, GetdayAndShowimageAreCallable) {
    // The scripted operator answers the first date dialog with 1 March 2026, so GETDAY returns
    // that date and not the 05/01/2026 it was given.
    ScriptedOperator op;
    ScopedOperator scoped(&op);
    op.dates = {Date::fromYmd(2026, 3, 1)};
    expectValues({{"GETDAY('  Report', 'From', CTOD('05/01/2026'))", Date::fromYmd(2026, 3, 1)},
                  {"SHOWIMAGE('NONE.BMP', 'Mixer')", Value()}});
    // One askDate call and one showPicture call are recorded, in the order the two expressions
    // ran.
    ASSERT_EQ(op.calls.size(), 2u);
    EXPECT_EQ(op.calls[1].kind, "showPicture");
    expectFaults({{"GETDAY('t', 'l', 'not a date')", gen::kArgument, 3119, "GETDAY"},
                  {"SHOWIMAGE(1, 'Mixer')", gen::kArgument, 3120, "SHOWIMAGE"}});
}

// Calling each helper with six arguments, more than any of them takes, has to give one error
// record with a positive subcode that no other helper in the list uses.
TEST_F(FormFunctions, EveryHelpersErrorRecordHasItsOwnSubcode) {
    const char* names[] = {"ZERO", "ZERO2", "XROUND", "EQCHECK", "SELCOLOR", "MONTHNAME", "BCYEAR", "FIRSTDAY",
                           "LASTDAY", "BIN2DEC", "DEC2BIN", "HEX2DEC", "HEX2BIN", "TDELAY", "SPLIT", "GETDAY",
                           "SHOWIMAGE", "INDENT", "INDENT2", "CONSEC"};
    std::vector<int> seen;
    for (const char* name : names) {
        handler.errors.clear();
        const std::string source = std::string(name) + "(1,2,3,4,5,6)";  // more arguments than any takes
        EXPECT_EQ(expr::evaluate(source), Value()) << source;
        ASSERT_EQ(handler.errors.size(), 1u) << source;
        const int code = handler.errors[0].subCode.value_or(0);
        EXPECT_GT(code, 0) << source;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << source << " shares " << code;
        seen.push_back(code);
    }
}

}  // namespace
}  // namespace mp
