/*
 * Checks the thirteen-byte command frame, whose last byte brings the sum of all thirteen to 0
 * modulo 256. One test builds frames from parameter lists and compares them with bytes written out
 * by hand. The others hand altered, short and over-long input to the functions that check and read
 * frames, most of it made with the same BuildFrame.
 */
#include "link/command_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mc {
namespace {

struct BuildCase {
    const char* name;
    std::vector<std::uint8_t> params;  // group, command, p1..p8
    CommandFrame expected;
};

CommandFrame Build(const std::vector<std::uint8_t>& p) {
    // Positions the list leaves out become 0, so a case can stop at its last non-zero byte.
    auto at = [&](std::size_t i) { return i < p.size() ? p[i] : std::uint8_t{0}; };
    return BuildFrame({at(0), at(1)}, {.p1 = at(2), .p2 = at(3), .p3 = at(4), .p4 = at(5), .p5 = at(6), .p6 = at(7), .p7 = at(8), .p8 = at(9)});
}

TEST(CommandFrame, BuildsBytesAtTheirPositionsWithChecksum) {
    const BuildCase cases[] = {
        {"input 1 query", {0x01, 0x04, 0x01}, {0xA5, 0x5B, 0x01, 0x04, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xFA}},
        {"wrapping sum", {0x03, 0x08, 0xF0}, {0xA5, 0x5B, 0x03, 0x08, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0x05}},
        {"switch input 2 to C", {0x02, 0x03, 0x02, 0x00, 0x03},
         {0xA5, 0x5B, 0x02, 0x03, 0x02, 0, 0x03, 0, 0, 0, 0, 0, 0xF6}},
        {"EDID data header (p4)", {0x03, 0x07, 0x56, 0, 0, 0x01},
         {0xA5, 0x5B, 0x03, 0x07, 0x56, 0, 0, 0x01, 0, 0, 0, 0, 0x9F}},
        {"firmware data command (p4..p7)", {0x20, 0x01, 0xAA, 0, 0, 0x01, 0x01, 0x40, 0x05},
         {0xA5, 0x5B, 0x20, 0x01, 0xAA, 0, 0, 0x01, 0x01, 0x40, 0x05, 0, 0xEE}},
        {"identification text in p1..p8", {0x01, 0x06, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
         {0xA5, 0x5B, 0x01, 0x06, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0xD5}},
        {"all bytes 0xFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xA5, 0x5B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandFrame f = Build(c.params);
        EXPECT_EQ(f, c.expected);
        EXPECT_TRUE(ChecksumValid(f));
        // The expected frame already holds its checksum, so this also shows that byte 12 is not
        // counted: for 01 04 01 the start bytes add up to 0x100, the rest to 6, and 0x100 - 6 is
        // FA.
        EXPECT_EQ(FrameChecksum(c.expected), c.expected[kFrameChecksum]);
    }
}

TEST(CommandFrame, ChecksumCatchesAnyChangedByte) {
    const CommandFrame good = BuildFrame({0x02, 0x01}, {.p1 = 0x03});
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        CommandFrame bad = good;
        // Flipping this bit moves the byte by 16 up or down, which cannot vanish modulo 256.
        bad[i] ^= 0x10;
        EXPECT_FALSE(ChecksumValid(bad)) << "byte " << i;
    }
}

TEST(CommandFrame, RecognisesStartStandbyAndShortInput) {
    EXPECT_TRUE(HasFrameStart(BuildFrame({1, 1})));
    // The start counts at offset 0 only, not one byte later.
    const std::uint8_t wrongStart[] = {0xA5, 0xA5, 0x5B};
    EXPECT_FALSE(HasFrameStart(wrongStart));
    EXPECT_FALSE(HasFrameStart(std::span<const std::uint8_t>{}));
    EXPECT_TRUE(IsStandbyReport(BuildFrame({0x88, 0x88})));
    EXPECT_FALSE(IsStandbyReport(BuildFrame({0x88, 0x01})));

    CommandFrame f{};
    const std::uint8_t twelve[12] = {0xA5, 0x5B};
    EXPECT_FALSE(FrameFromBytes(twelve, f));
    // One byte too many is accepted, and the first thirteen are taken.
    const std::uint8_t fourteen[14] = {0xA5, 0x5B, 7};
    ASSERT_TRUE(FrameFromBytes(fourteen, f));
    EXPECT_EQ(f[kFrameGroup], 7);
}

}  // namespace
}  // namespace mc
