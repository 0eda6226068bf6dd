#include "platform/runtime/colour.h"

#include <gtest/gtest.h>

namespace mp {
namespace {

// The packing must be the Windows one: MAIN.INI's colour settings, SELCOLOR
// and the forms hand these numbers around.
TEST(Colour, PacksAsTheWindowsColourValue) {
    struct Case {
        Colour colour;
        long value;
        int r, g, b;
    };
    const Case cases[] = {
        {rgb(255, 0, 0), 255, 255, 0, 0},
        {rgb(0, 0, 255), 0xFF0000, 0, 0, 255},
        {rgb(0, 0, 40), 40L << 16, 0, 0, 40},
        {rgb(200, 200, 255), 200 | (200 << 8) | (255L << 16), 200, 200, 255},
        {Colour::fromValue(0x123456), 0x123456, 0x56, 0x34, 0x12},
        {Colour::fromValue(0x7F123456), 0x123456, 0x56, 0x34, 0x12},  // bits above blue are not a colour
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.colour.isSet());
        EXPECT_EQ(c.colour.value(), c.value);
        EXPECT_EQ(c.colour.red(), c.r);
        EXPECT_EQ(c.colour.green(), c.g);
        EXPECT_EQ(c.colour.blue(), c.b);
    }
}

TEST(Colour, NoneIsDistinctFromBlack) {
    EXPECT_FALSE(Colour().isSet());
    EXPECT_FALSE(Colour::fromValue(-1).isSet());
    EXPECT_TRUE(rgb(0, 0, 0).isSet());
    EXPECT_NE(Colour(), rgb(0, 0, 0));
    EXPECT_EQ(Colour().value(), -1);
}

}  // namespace
}  // namespace mp
