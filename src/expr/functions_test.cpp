/*
 * Tests the expression functions end to end by evaluating source text. For each test, a fixture
 * installs a virtual day clock and a recording error handler, so DATE, TIME and error records are
 * predictable. expectAll compares each result with the expected Value and then requires that no
 * error was recorded. Failure cases expect the blank Value the evaluator returns after a fault and
 * exactly one error record, and they check its general code and subcode. The registration tests
 * add functions to the shared registry and look them up in mixed case.
 */
#include "expr/functions.h"

#include <gtest/gtest.h>

#include "expr/evaluator.h"
#include "expr/test_support.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"

namespace mp::expr {
namespace {

class Functions : public ::testing::Test {
protected:
    // The clock is installed for each test and removed afterwards, so nothing keeps reading the
    // fixture's clock after the fixture is destroyed.
    void SetUp() override { setDayClock(&clock); }
    void TearDown() override { setDayClock(nullptr); }

    RecordingErrorHandler handler;
    ScopedErrorHandler scopedHandler{&handler};
    // 8 hours, 5 minutes and 9.75 seconds into the day, which TIME() must truncate to "08:05:09";
    // the date given here is the one DATE() must return.
    VirtualDayClock clock{8 * 3600 + 5 * 60 + 9.75, Date::fromYmd(2026, 1, 5)};
};

struct Case {
    const char* source;
    Value expected;
};

// Each mismatch reports the source and the displayed result, and the error check runs once, after
// all the cases.
void expectAll(const std::vector<Case>& cases, const RecordingErrorHandler& handler) {
    for (const Case& c : cases) {
        Value v = evaluate(c.source);
        EXPECT_EQ(v, c.expected) << c.source << " gave [" << v.toDisplay() << "]";
    }
    // An error record from any case fails the test, since the evaluator turns faults into records
    // instead of stopping.
    EXPECT_TRUE(handler.errors.empty()) << handler.errors.size() << " errors, first: "
                                        << (handler.errors.empty() ? "" : handler.errors[0].operation);
}

TEST_F(Functions, NumbersAsTextRoundHalfAwayFromZeroAndOverflowToAsterisks) {
    expectAll({
        {"STR(1234.567,8,2)", " 1234.57"}, {"STR(123456,4)", "****"}, {"STR(1.005,5,2)", " 1.01"},
        {"STR(-1.005,6,2)", " -1.01"}, {"STR(2.5,3)", "  3"}, {"STR(-2.5,3)", " -3"}, {"STR(0.285,4,2)", "0.29"},
        {"STR(-0.001,5,2)", " 0.00"}, {"STR(42)", "        42"}, {"STR(1.5)", "         1.50"},
        {"STR(-12,3)", "-12"}, {"STR(-123,3)", "***"}, {"STR(5,0)", ""}, {"STR(1/3*3,4,1)", " 1.0"},
        {"STRZERO(42,5)", "00042"}, {"STRZERO(-5,5)", "-0005"}, {"STRZERO(12.345,7,2)", "0012.35"},
        {"STRZERO(123456,4)", "****"},
        {"VAL('  20')", 20.0}, {"VAL('-25')", -25.0}, {"VAL('12.5kg')", 12.5}, {"VAL('')", 0.0}, {"VAL('kg')", 0.0},
        {"ROUND(2.5,0)", 3.0}, {"ROUND(-2.5,0)", -3.0}, {"ROUND(1.005,2)", 1.01}, {"ROUND(1234.5678,-2)", 1200.0},
        {"ROUND(2.4999,0)", 2.0}, {"INT(-2.7)", -2.0}, {"INT(2.7)", 2.0}, {"ABS(-3)", 3.0},
        {"MAX(1,2)", 2.0}, {"MIN(1,2)", 1.0}, {"MAX(CTOD('01/01/2026'),CTOD('02/01/2026'))", Date::fromYmd(2026, 1, 2)},
        {"MIN(CTOD('01/01/2026'),CTOD('02/01/2026'))", Date::fromYmd(2026, 1, 1)},
    }, handler);
}

TEST_F(Functions, TransformFillsNinesCommasAndThePoint) {
    expectAll({
        {"TRANSFORM(1234.5,'999,999.99')", "  1,234.50"}, {"TRANSFORM(1234567,'9,999,999')", "1,234,567"},
        {"TRANSFORM(12,'9,999')", "   12"}, {"TRANSFORM(-12.5,'999.9')", "-12.5"},
        {"TRANSFORM(-1234.5,'999,999.99')", " -1,234.50"}, {"TRANSFORM(-123.4,'999.9')", "***.*"},
        {"TRANSFORM(0.5,'999.99')", "  0.50"}, {"TRANSFORM(0.5,'.99')", ".50"}, {"TRANSFORM(12345,'999')", "***"},
        {"TRANSFORM(2.345,'9.99')", "2.35"}, {"TRANSFORM(7,'999 kg')", "  7 kg"}, {"TRANSFORM(0,'999')", "  0"},
        {"TRANSFORM(12.34,'999999.9')", "    12.3"}, {"TRANSFORM('abc','@!')", "ABC"},
        {"TRANSFORM('abc','!XX')", "Abc"}, {"TRANSFORM(.T.,'')", "T"},
    }, handler);
}

TEST_F(Functions, DatesAndTheClock) {
    expectAll({
        {"DTOC(CTOD('05/01/2026'))", "05/01/2026"}, {"DTOC(CTOD(''))", "  /  /    "},
        {"DTOS(CTOD(''))", "        "}, {"DTOS(CTOD('05/01/2026'))", "20260105"},
        {"CTOD('31/02/2026')", Date()}, {"CTOD('hello')", Date()}, {"CTOD('')", Date()},
        {"CTOD('05/01/26')", Date::fromYmd(2026, 1, 5)}, {"CTOD('05/01/70')", Date::fromYmd(1970, 1, 5)},
        {"DATE()", Date::fromYmd(2026, 1, 5)}, {"TIME()", "08:05:09"},
        {"DAY(CTOD('05/01/2026'))", 5.0}, {"MONTH(CTOD('05/01/2026'))", 1.0}, {"YEAR(CTOD('05/01/2026'))", 2026.0},
        {"YEAR(CTOD(''))", 0.0}, {"DOW(CTOD('04/01/2026'))", 1.0},
    }, handler);
}

TEST_F(Functions, TextsAreCutPaddedAndSearchedByBytes) {
    expectAll({
        {"SUBSTR('ABCDEF',2,3)", "BCD"}, {"SUBSTR('ABCDEF',4)", "DEF"}, {"SUBSTR('ABC',5)", ""},
        {"SUBSTR('ABC',0,2)", "AB"}, {"SUBSTR('ABCDEF',-2)", "EF"}, {"SUBSTR('ABC',2,-1)", ""},
        {"SUBSTR('ABC',2,100)", "BC"}, {"SUBSTR('ABC',99999999999999999999)", ""}, {"SUBSTR('ABC',-99999999999999999999,1)", "A"},
        {"LEFT('ABC',2)", "AB"}, {"LEFT('ABC',9)", "ABC"}, {"LEFT('ABC',-1)", ""},
        {"RIGHT('ABC',2)", "BC"}, {"RIGHT('ABC',5)", "ABC"},
        {"ALLTRIM('  a b  ')", "a b"}, {"LTRIM('  a ')", "a "}, {"RTRIM('  a ')", "  a"}, {"TRIM('   ')", ""},
        {"UPPER('abc')", "ABC"}, {"LOWER('ABz')", "abz"},
        {"PADL('ab',4)", "  ab"}, {"PADR('ab',4)", "ab  "}, {"PADC('ab',5)", " ab  "}, {"PADL('abcdef',3)", "abc"},
        {"PADL(12.5,6)", "  12.5"}, {"PADR(CTOD('05/01/2026'),12)", "05/01/2026  "}, {"PADC('x',3,'*')", "*x*"},
        {"PADL('ab',0)", ""},
        {"SPACE(3)", "   "}, {"SPACE(-1)", ""}, {"REPLICATE('ab',3)", "ababab"}, {"REPLICATE('ab',0)", ""},
        {"LEN('abc')", 3.0}, {"LEN('')", 0.0},
        {"AT('c','abcabc')", 3.0}, {"AT('x','abc')", 0.0}, {"AT('','abc')", 0.0},
        {"STRTRAN('a-b-c','-','+')", "a+b+c"}, {"STRTRAN('a-b-c','-')", "abc"}, {"STRTRAN('aaa','a','aa')", "aaaaaa"},
        {"STRTRAN('abc','','x')", "abc"}, {"STRTRAN('a-b-c','-','+',2)", "a-b+c"},
        {"EMPTY('  ')", true}, {"EMPTY('a')", false}, {"EMPTY(0)", true}, {"EMPTY(CTOD(''))", true},
        {"EMPTY(.F.)", true}, {"EMPTY(1)", false}, {"CHR(65)", "A"}, {"ASC('A')", 65.0},
    }, handler);
}

TEST_F(Functions, CaseChangesLeaveThaiLettersAlone) {
    const std::string thai = T("กขค");
    // UPPER and LOWER change only ASCII letters, so the Thai bytes come back unchanged.
    EXPECT_EQ(evaluate("UPPER('ab" + thai + "')"), Value("AB" + thai));
    EXPECT_EQ(evaluate("LOWER('AB" + thai + "')"), Value("ab" + thai));
    // LEN counts bytes, so three single-byte letters give 3.
    EXPECT_EQ(evaluate("LEN('" + thai + "')"), Value(3.0));  // bytes
}

TEST_F(Functions, TextsLongerThanTheLimitAreAStringOverflow) {
    // Each source exceeds kMaxText in a different way, including the + operator joining two texts
    // of 40000 bytes.
    for (const char* source : {"REPLICATE('ab', 40000)", "SPACE(1000000000)", "PADL('x', 70000)", "STR(1, 1000000000)",
                               "STRTRAN(SPACE(60000), ' ', 'xx')", "SPACE(40000) + SPACE(40000)"}) {
        handler.errors.clear();
        // After a fault, the result is the blank Value and exactly one string overflow is
        // recorded.
        EXPECT_EQ(evaluate(source), Value()) << source;
        ASSERT_EQ(handler.errors.size(), 1u) << source;
        EXPECT_EQ(handler.errors[0].genCode, gen::kStringOverflow) << source;
    }
    // A text of exactly kMaxText bytes is still allowed.
    EXPECT_EQ(evaluate("LEN(SPACE(65535))"), Value(65535.0));
}

// A whole number beyond what int holds is an argument error of the function,
// never a small number that the cast happened to leave.
TEST_F(Functions, WholeNumberArgumentsOutsideTheirRangeAreArgumentErrors) {
    // 4294967298 is 2 to the 32nd plus 2, so a plain 32-bit cast would leave 2; each case must
    // instead be an argument error with the function's own subcode.
    const struct { const char* source; int subCode; } cases[] = {
        {"STR(1, 10, 4294967298)", 1099}, {"STR(1, 10, -4294967298)", 1099}, {"ROUND(1.26, 4294967297)", 1094},
        {"STRZERO(1, 10, 4294967298)", 3001},
    };
    for (const auto& c : cases) {
        handler.errors.clear();
        EXPECT_EQ(evaluate(c.source), Value()) << c.source;
        ASSERT_EQ(handler.errors.size(), 1u) << c.source;
        EXPECT_EQ(handler.errors[0].genCode, gen::kArgument) << c.source;
        EXPECT_EQ(handler.errors[0].subCode, c.subCode) << c.source;
    }
    handler.errors.clear();
    // Values at the edge of int are accepted: STR holds decimals to 30, so the number does not fit
    // in 6 places, and ROUND of a whole number stays whole.
    expectAll({{"STR(1.25, 6, 2147483647)", "******"}, {"ROUND(2, 2147483647)", 2.0},
               {"STR(1, 10, 1.)", "       1.0"}}, handler);
}

// Pictures and decimals far beyond a number's digits never read or write
// past the digits the number has.
TEST_F(Functions, VeryLongPicturesKeepEveryPlace) {
    // Six hundred nines after a point make a picture of 601 places, far more digits than a double
    // has.
    const std::string nines(600, '9');
    expectAll({
        {("LEN(TRANSFORM(0.5, '." + nines + "'))").c_str(), 601.0},
        {("LEFT(TRANSFORM(0.5, '." + nines + "'), 4)").c_str(), ".500"},
        {("RIGHT(TRANSFORM(-1, '" + nines + "'), 3)").c_str(), " -1"},
        {"LEN(STR(1, 40, 35))", 40.0},
        {"STR(VAL(REPLICATE('9',300)), 10)", "**********"},
    }, handler);
}

// Every function's error record carries a subcode: its own, or the one of
// the program's functions for a function registered without one.
TEST_F(Functions, EveryFunctionsErrorRecordHasASubcode) {
    // Registered without a subcode and listed last, so the record left after the loop is its own
    // and must carry kProgramFunctionSubCode.
    registerFunction("NOCODE", 0, 0, [](const Arguments&) -> Value { return 1.0; });
    const char* names[] = {"STR", "STRZERO", "VAL", "TRANSFORM", "ROUND", "INT", "ABS", "MAX", "MIN", "DTOC", "DTOS",
                           "CTOD", "DATE", "TIME", "SECONDS", "DAY", "MONTH", "YEAR", "DOW", "SUBSTR", "LEFT",
                           "RIGHT", "ALLTRIM", "LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "PADL", "PADR", "PADC",
                           "SPACE", "REPLICATE", "LEN", "AT", "STRTRAN", "EMPTY", "CHR", "ASC", "NOCODE"};
    for (const char* name : names) {
        handler.errors.clear();
        // Six arguments exceed every function's maximum, the largest being STRTRAN's five, so each
        // call fails on its argument count.
        const std::string source = std::string(name) + "(1,2,3,4,5,6)";  // more arguments than any takes
        EXPECT_EQ(evaluate(source), Value()) << source;
        ASSERT_EQ(handler.errors.size(), 1u) << source;
        EXPECT_GT(handler.errors[0].subCode.value_or(0), 0) << source;
    }
    // handler.errors still holds the record of the last name in the list, NOCODE.
    EXPECT_EQ(handler.errors[0].subCode, kProgramFunctionSubCode);
}

TEST_F(Functions, OthersAddTheirsInOneLine) {
    // Registered in lower case; the key is upper-cased, so FORMQTY and FormQty both find it, and
    // the second argument defaults to 2 decimals.
    registerFunction("formqty", 1, 2, [](const Arguments& a) -> Value {
        return formatStr(numberArg(a, 0), 10, static_cast<int>(numberArg(a, 1, 2)));
    }, 3001);
    EXPECT_EQ(evaluate("FORMQTY(1234.5)"), Value("   1234.50"));
    EXPECT_EQ(evaluate("FormQty(1234.5, 0)"), Value("      1235"));
    EXPECT_TRUE(handler.errors.empty());

    // Too few arguments, too many, and a text where a number is needed each give one argument
    // error with subcode 3001 and the upper-case name.
    for (const char* source : {"FORMQTY()", "FORMQTY(1,2,3)", "FORMQTY('x')"}) {
        handler.errors.clear();
        EXPECT_EQ(evaluate(source), Value()) << source;
        ASSERT_EQ(handler.errors.size(), 1u) << source;
        EXPECT_EQ(handler.errors[0].genCode, gen::kArgument) << source;
        EXPECT_EQ(handler.errors[0].subCode, 3001) << source;
        EXPECT_EQ(handler.errors[0].operation, "FORMQTY") << source;
    }
    ASSERT_NE(findFunction("FormQty"), nullptr);
    EXPECT_EQ(findFunction("FormQty")->maxArgs, 2);
    // An unknown name yields nullptr rather than throwing.
    EXPECT_EQ(findFunction("NOSUCHFUNCTION"), nullptr);
}

}  // namespace
}  // namespace mp::expr
