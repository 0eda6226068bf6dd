/*
 * Tests for the indicator protocol's pure functions: command frames, checksums, set-point scaling,
 * slot addresses and the reply check with its weight reading. Each case is compared with exact
 * bytes or values, so a change to frame layout or rounding shows up here before it reaches a
 * device. The reply tests use two builders: a zero-padded reply that exercises only the framing
 * and weight-field rules, and a simulator-style reply with a true sum byte that exercises the
 * address and sum checks.
 */
#include "devices/indicator.h"

#include <gtest/gtest.h>

#include "devices/frame_bytes.h"
#include "devices/link.h"

namespace mp {
namespace {

using frametest::bytes;

// Builds a frame that must not be refused. A refused frame records a failure and yields
// "<refused>", which no expected frame equals, so the comparison after it fails too.
std::string frameOf(int code, int address, std::array<double, 4> v = {0, 0, 0, 0},
                    const char* type = "HP04", double factor = 10) {
    auto f = indicatorFrame(code, address, v, factor, type);
    EXPECT_TRUE(f.has_value());
    return f.value_or("<refused>");
}

TEST(IndicatorFrameTest, WorkedExamplesAsExactBytes) {
    EXPECT_EQ(frameOf(hp::kZero, 1), bytes({0x02, 0x01, 0x5A, 0x0D, 0x0A}));
    EXPECT_EQ(frameOf(hp::kRead, 1), bytes({0x02, 0x01, 0x52, 0x21, 0x0D, 0x0A}));
    // Set-points 480, 450 and 350 kg at factor 10 become 4800, 4500 and 3500 counts, sent as
    // five-digit fields after the command byte.
    EXPECT_EQ(frameOf(hp::kSetPointsUp, 1, {480, 450, 350, 0}),
              bytes({0x02, 0x01, 0x47, 0x30, 0x34, 0x38, 0x30, 0x30, 0x30, 0x34, 0x35, 0x30,
                     0x30, 0x30, 0x33, 0x35, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x27,
                     0x0D, 0x0A}));
    // Clearing: the checksum happens to be LF and is sent unchanged.
    std::string clear = frameOf(hp::kSetPointsUp, 1);
    // All-zero set-points give a 26-byte frame whose checksum byte equals LF, so the frame ends LF
    // CR LF and must not be trimmed as a line ending.
    EXPECT_EQ(clear.size(), 26u);
    EXPECT_EQ(clear.substr(23), bytes({0x0A, 0x0D, 0x0A}));
}

TEST(IndicatorFrameTest, EveryCommandCode) {
    struct Case {
        int code;
        const char* type;
        std::string frame;
    };
    const std::string head = bytes({0x02, 0x03});
    // Every case goes to address 3. Types beginning "HP11" select the second discharge flag
    // layout, while "HP1" and an empty type fall back to the HP04 one.
    const Case cases[] = {
        {hp::kSetPoint2, "HP04", head + "S200125\r\n"},
        {hp::kFunction08, "HP04", head + "F" + bytes({0x08}) + "\r\n"},
        {hp::kFunction00, "HP04", head + "F" + bytes({0x00}) + "\r\n"},
        {hp::kFunctionFE, "HP04", head + "F" + bytes({0xFE}) + "\r\n"},
        {hp::kDischarge, "HP04", head + "O10000000\r\n"},
        {hp::kDischarge, "HP11", head + "O00001000\r\n"},
        {hp::kDischarge, "HP11X", head + "O00001000\r\n"},
        {hp::kDischarge, "HP1", head + "O10000000\r\n"},
        {hp::kDischarge, "", head + "O10000000\r\n"},
        {hp::kSetPointsOut, "HP04", SENDCS(head + "g10080105001150000000")},
        {8, "HP04", ""},   // an unknown code sends nothing
        {42, "HP04", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " type " << c.type);
        // Set-point 2 takes 12.5 kg (125 counts). The other codes take 1008, 1050 and 1150 kg
        // (10080, 10500 and 11500 counts), which appear in order in the "g" frame.
        EXPECT_EQ(frameOf(c.code, 3, {c.code == hp::kSetPoint2 ? 12.5 : 1008, 1050, 1150, 0}, c.type),
                  c.frame);
    }
}

TEST(IndicatorFrameTest, ChecksumIsSumModulo256ThenCrLf) {
    // 0x02 + 0x01 + 0x47 = 0x4A.
    EXPECT_EQ(SENDCS(bytes({0x02, 0x01, 0x47})), bytes({0x02, 0x01, 0x47, 0x4A, 0x0D, 0x0A}));
    // 0xFF + 0x02 = 0x101, which wraps to 0x01 modulo 256.
    EXPECT_EQ(SENDCS(bytes({0xFF, 0x02})), bytes({0xFF, 0x02, 0x01, 0x0D, 0x0A}));
}

TEST(IndicatorFrameTest, SetPointScaling) {
    struct Case {
        double kg, factor;
        long counts;
    };
    // 12.35 x 10 = 123.5 rounds up to 124 and 0.5 x 1 rounds to 1, since halves go away from zero.
    // Negative inputs give 0, and a zero factor gives 0.
    const Case cases[] = {
        {12.34, 10, 123}, {12.36, 10, 124}, {12.35, 10, 124}, {0.05, 1, 0},
        {0.5, 1, 1},      {-3, 10, 0},      {-0.04, 10, 0},   {9999.9, 10, 99999},
        {480, 10, 4800},  {1.5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setPointCounts(c.kg, c.factor), c.counts) << c.kg << " x " << c.factor;
}

TEST(IndicatorFrameTest, SetPointAboveFiveDigitsIsRefusedNotCut) {
    // 10000 kg x 10 = 100000 counts, one over the five-digit limit, so no frame is made at all.
    EXPECT_FALSE(indicatorFrame(hp::kSetPointsUp, 1, {10000, 0, 0, 0}, 10, "HP04").has_value());
    EXPECT_FALSE(indicatorFrame(hp::kSetPointsOut, 1, {0, 0, 0, 10000.05}, 10, "HP04").has_value());
    // 9999.94 x 10 = 99999.4 rounds to 99999, which still fits.
    EXPECT_TRUE(indicatorFrame(hp::kSetPointsUp, 1, {9999.94, 0, 0, 0}, 10, "HP04").has_value());
    EXPECT_FALSE(indicatorFrame(hp::kSetPoint2, 1, {10000, 0, 0, 0}, 10, "HP04").has_value());
}

TEST(IndicatorAddressTest, SlotToAddress) {
    const int defaults[] = {1, 2, 3, 4, 5, 7, 8, 0};
    for (int slot = 1; slot <= 8; ++slot) {
        // In "01234578" the slot reads the character at index slot, so slot 6 gets address 7 and
        // slot 8 falls past the end and gets 0.
        EXPECT_EQ(slotAddress(slot, "01234578"), defaults[slot - 1]) << slot;
        EXPECT_EQ(slotAddress(slot, "012345678"), slot) << slot;
    }
    // A blank, a letter, an out-of-range slot and a digit 0 each give 0, meaning the slot has no
    // indicator.
    EXPECT_EQ(slotAddress(2, "0 A"), 0);   // blank
    EXPECT_EQ(slotAddress(1, "0 A"), 0);
    EXPECT_EQ(slotAddress(3, "0 A"), 0);   // beyond the text
    EXPECT_EQ(slotAddress(2, "01A"), 0);   // a letter
    EXPECT_EQ(slotAddress(1, "00"), 0);    // digit 0
    EXPECT_EQ(slotAddress(0, "0123456789"), 0);
    EXPECT_EQ(slotAddress(9, "0123456789"), 0);
}

// Builds STX, address 1, then `field` as bytes 3 to 10, pads with '0' to `length` - 2 and appends
// CR LF. `length` must be at least 2 plus the field size.
std::string replyWith(const std::string& field, size_t length = 26) {
    std::string r = bytes({0x02, 0x01}) + field;
    r.resize(length - 2, '0');
    return r + "\r\n";
}

TEST(IndicatorReplyTest, CheckAndWeightField) {
    struct Case {
        std::string reply;
        bool valid;
        double kg;
    };
    const Case cases[] = {
        {replyWith("00012345"), true, 1234.5},
        {replyWith(" -000012"), true, -1.2},
        {replyWith("  12.5  "), true, 1.25},
        // Only blanks, one sign, digits and one point make a weight: a letter,
        // a CR or an STX there means the text is not one sound reply.
        {replyWith("  12.5AB"), false, 0},
        {replyWith("ABCDEFGH"), false, 0},
        {replyWith("0001\r\n45"), false, 0},
        {replyWith("00\x02\x01 123"), false, 0},
        {replyWith("1.2.3456"), false, 0},
        {replyWith("--000123"), false, 0},
        {replyWith("0001 345"), false, 0},
        {replyWith("        "), false, 0},
        {replyWith("00012345", 40), true, 1234.5},
        {replyWith("00012345", 25), false, 0},  // STX and CR LF but one byte short
        {"X" + replyWith("00012345").substr(1), false, 0},
        {replyWith("00012345").substr(0, 24) + "0\n", false, 0},
        {replyWith("00012345").substr(0, 24) + "\n\r", false, 0},
        {"", false, 0},
        // A reply with the start of a second frame in the same read: only its
        // first byte and last two bytes count.
        {replyWith("00012345") + bytes({0x02, 0x01}) + "0001\r\n", true, 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        EXPECT_EQ(indicatorReplyValid(c.reply), c.valid);
        if (c.valid) {
            // At factor 10, "00012345" reads 12345 and weighs 1234.5 kg, and " -000012" weighs
            // -1.2 kg.
            EXPECT_DOUBLE_EQ(indicatorReplyWeight(c.reply, 10), c.kg);
        }
    }
}

// A reply as the simulator sends it: address, weight, status bytes and the
// sum of the bytes before the sum byte.
std::string summedReply(int address, const std::string& field) {
    // With an 8-byte field the sum byte lands at index 23, right before CR LF.
    std::string r = bytes({0x02, static_cast<unsigned char>(address)}) + field + "S0R0480000012";
    unsigned sum = 0;
    for (char c : r) sum += static_cast<unsigned char>(c);
    return r + static_cast<char>(sum % 256) + "\r\n";
}

TEST(IndicatorReplyTest, AddressAndSumChecksAsTheSiteChooses) {
    const ReplyChecks none{false, false}, address{true, false}, both{true, true};
    std::string digitChanged = summedReply(1, " 0002000");
    // Index 5 lies inside the weight field, so only the sum check can notice the change.
    digitChanged[5] = '9';
    std::string sumChanged = summedReply(1, " 0002000");
    sumChanged[23] = static_cast<char>(sumChanged[23] + 1);
    struct Case {
        const char* what;
        std::string reply;
        bool withNone, withAddress, withBoth;
    };
    const Case cases[] = {
        {"sound reply", summedReply(1, " 0002000"), true, true, true},
        {"another indicator's reply", summedReply(3, " 0002000"), true, false, false},
        {"a weight digit changed on the line", digitChanged, true, true, false},
        {"the sum byte changed", sumChanged, true, true, false},
        {"a piece of an earlier frame before it", bytes({0x02, 0x01}) + " 00" + summedReply(1, " 0002000"), false,
         false, false},
        {"a board reply before it", bytes({0x02, 0x00, 0x57, 0x01, 0x00, 0x05, 0x03}) + summedReply(1, " 0002000"),
         false, false, false},
    };
    // Bytes ahead of the reply shift the weight field out of place, so those cases fail even with
    // no optional checks. A different address fails only when the address check is on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(indicatorReplyValid(c.reply, 1, none), c.withNone);
        EXPECT_EQ(indicatorReplyValid(c.reply, 1, address), c.withAddress);
        EXPECT_EQ(indicatorReplyValid(c.reply, 1, both), c.withBoth);
    }
}

}  // namespace
}  // namespace mp
