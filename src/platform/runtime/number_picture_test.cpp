/*
 * Tests numberInPicture against one table of number, picture and expected text, each row run as
 * its own named test case. It also tests roundHalfAway on its own, at positive, zero and negative
 * place counts, and with NaN.
 */
#include "platform/runtime/number_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mp {
namespace {

// One row of the table. The name becomes the test's name, so it may hold only letters, digits and
// underscores.
struct PictureCase {
    const char* name;
    double n;
    const char* picture;
    const char* shown;
};

// One table for every place a number is shown through a picture: entry
// fields, TRANSFORM in the forms, the device test's weights, ZERO2.
const PictureCase kCases[] = {
    {"Weight", 1234.56, "999999.9", "  1234.6"},
    {"WholePicture", 42, "9999", "  42"},
    {"HalfRoundsAwayFromZero", 2.25, "9.9", "2.3"},
    {"NegativeHalfRoundsAwayFromZero", -2.25, "99.9", "-2.3"},
    {"DecimalHalfHeldBelowInBinary", 1.005, "9.99", "1.01"},
    {"NegativeTakesTheBlankLeftOfTheDigits", -12.5, "9999.9", " -12.5"},
    {"NegativeRoundingToZeroHasNoSign", -0.04, "999.9", "  0.0"},
    {"NegativeZero", -0.0, "99.9", " 0.0"},
    {"NoPlaceBeforeThePoint", 0.5, ".99", ".50"},
    {"NoPlaceBeforeThePointTooBig", 1.5, ".99", ".**"},
    {"ZeroWithAPlaceBeforeThePoint", 0.5, "9.99", "0.50"},
    {"Commas", 1234567, "9,999,999", "1,234,567"},
    {"CommaOnlyBetweenDigits", 567, "9,999", "  567"},
    {"NegativeBesideAComma", -5, "9,999", "   -5"},
    {"TooWideKeepsPointAndCommas", 12345.6, "9,999.9", "*,***.*"},
    {"NoRoomForTheSign", -5, "9", "*"},
    {"NoRoomForTheSignBeforeAFullPicture", -123, "999", "***"},
    {"HashIsADigitPlace", 7.25, "##.#", " 7.3"},
    {"OtherCharactersStay", 12.5, "999.9 kg", " 12.5 kg"},
    {"NoDecimalsRounds", 2.5, "999", "  3"},
    {"MoreDecimalsThanNeeded", 1.5, "9.999", "1.500"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "99.9", "**.*"},
    {"Infinite", std::numeric_limits<double>::infinity(), "999", "***"},
    {"Huge", 1e300, "999999.9", "******.*"},
    {"ManyDecimals", 0.5, ".9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
     ".5000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
};

class NumberInPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(NumberInPicture, ShowsTheNumberAsThePlantReadsIt) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(numberInPicture(c.n, c.picture), c.shown);
}

// The lambda names each instance after its row, so a failure is reported by name rather than by
// index.
INSTANTIATE_TEST_SUITE_P(Cases, NumberInPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST(RoundHalfAway, RoundsHalvesAwayFromZeroAtAnyPlace) {
    struct Case {
        double n;
        int decimals;
        double r;
    };
    // At -2 places the number is divided by 100: 1250 gives 12.5, which rounds to 13 and becomes
    // 1300, while 1234 gives 12.34, then 12, then 1200. -0.04 at 1 place gives -0.4, which rounds
    // to -0, and -0 equals 0.
    const Case cases[] = {{2.5, 0, 3},       {-2.5, 0, -3},       {1.005, 2, 1.01}, {12.35, 1, 12.4},
                          {1234, -2, 1200},  {1250, -2, 1300},    {0.049, 1, 0},    {-0.04, 1, 0}};
    // EXPECT_DOUBLE_EQ allows a few units of the last place, since the final r / scale may not
    // land exactly on the decimal value.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundHalfAway(c.n, c.decimals), c.r) << c.n << " " << c.decimals;
    // NaN is returned unchanged; it never compares equal, so isnan checks it.
    EXPECT_TRUE(std::isnan(roundHalfAway(std::nan(""), 2)));
}

}  // namespace
}  // namespace mp
