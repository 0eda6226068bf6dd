#include "platform/runtime/text.h"

#include <gtest/gtest.h>

#include "platform/runtime/cp874.h"

namespace mp {
namespace {

struct TrimCase {
    const char* in;
    const char* both;
    const char* left;
    const char* right;
};

TEST(Text, TrimTakesBlanksOnlyFromTheEndsAsked) {
    const TrimCase cases[] = {
        {"  ab c  ", "ab c", "ab c  ", "  ab c"},
        {"", "", "", ""},
        {"    ", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},  // a tab is no blank in a field
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(trim(c.in), c.both) << '"' << c.in << '"';
        EXPECT_EQ(trimLeft(c.in), c.left) << '"' << c.in << '"';
        EXPECT_EQ(trimRight(c.in), c.right) << '"' << c.in << '"';
    }
    EXPECT_EQ(trim(" \tkey = x \t", kBlanksAndTabs), "key = x");
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank("   "));
    EXPECT_FALSE(isBlank(" \t "));
    EXPECT_TRUE(isBlank(" \t ", kBlanksAndTabs));
    EXPECT_FALSE(isBlank(" x "));
}

TEST(Text, UpperCaseTouchesAsciiLettersOnly) {
    const std::string thai = T("ปูนซีเมนต์ abc");
    EXPECT_EQ(upper(thai), T("ปูนซีเมนต์ ABC"));
    EXPECT_EQ(upper("az09_-AZ{}`@"), "AZ09_-AZ{}`@");
    // Every byte from 0x80 up is a Thai character or unused: never changed.
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    EXPECT_EQ(upper(high), high);
}

TEST(Text, SameNameIgnoresCaseButNotLengthOrThaiBytes) {
    EXPECT_TRUE(sameName("Userlist", "USERLIST"));
    EXPECT_TRUE(sameName("", ""));
    EXPECT_FALSE(sameName("USERLIST", "USERLIST "));
    EXPECT_FALSE(sameName("CODE1", "CODE2"));
    // 0xC1 and 0xE1 differ by 0x20 as "A" and "a" do, but are different Thai letters.
    EXPECT_FALSE(sameName("\xC1", "\xE1"));
}

TEST(Text, PaddingKeepsOrCutsAsNamed) {
    EXPECT_EQ(padRight("ab", 5), "ab   ");
    EXPECT_EQ(padLeft("ab", 5), "   ab");
    EXPECT_EQ(padRight("abcdef", 3), "abcdef");
    EXPECT_EQ(padLeft("abcdef", 3), "abcdef");
    EXPECT_EQ(fixedWidth("abcdef", 3), "abc");
    EXPECT_EQ(fixedWidth("ab", 4), "ab  ");
    EXPECT_EQ(fixedWidth("", 0), "");
}

}  // namespace
}  // namespace mp
