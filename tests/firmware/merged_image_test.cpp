// The firmware file: the plain layout and its scrambling, the loaded image, and how the
// upgrade divides an image into parts.

#include <gtest/gtest.h>

#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"

namespace mc::test {
namespace {

using namespace firmware;
using Bytes = std::vector<std::uint8_t>;

// Done here by hand instead of through UnscrambleImage, so that MergedImage is checked against an
// independent result.
Bytes Scrambled(Bytes plain, std::uint8_t key) {
    for (std::uint8_t& b : plain) b ^= key;
    return plain;
}

TEST(MergedImage, LayoutsInSectionOrderScrambledWithTheKeyOfTheirLength) {
    const Bytes main{0x11, 0x22, 0x33}, slave{0x01, 0x02}, ir{0x07}, panel{0x09, 0x08};
    struct Case {
        const char* name;
        ControllerImages images;
        Bytes plain;
    };
    // A section is its two marker bytes followed by its data, and an empty image leaves out its
    // marker as well. Slave and IR therefore take 2 + 2 + 2 + 1 = 7 bytes.
    const Case cases[] = {
        {"main alone", {{main, {}, {}, {}}}, {0xA5, 0x5A, 0x11, 0x22, 0x33}},
        {"slave and IR", {{{}, slave, ir, {}}}, {0xA4, 0x5B, 0x01, 0x02, 0xA3, 0x5C, 0x07}},
        {"all four", {{main, slave, ir, panel}},
         {0xA5, 0x5A, 0x11, 0x22, 0x33, 0xA4, 0x5B, 0x01, 0x02, 0xA3, 0x5C, 0x07, 0xA2, 0x5D, 0x09, 0x08}},
        {"panel alone", {{{}, {}, {}, panel}}, {0xA2, 0x5D, 0x09, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainLayout(c.images), c.plain);
        // The key comes from the whole length with markers, cut to eight bits: 5, not 3, for the
        // main image alone.
        const auto key = static_cast<std::uint8_t>(c.plain.size() ^ scrambleConstant);
        EXPECT_EQ(MergedImage(c.images), Scrambled(c.plain, key));
    }
    EXPECT_TRUE(MergedImage({}).empty());
}

TEST(MergedImage, UnscramblingWithTheSameLengthRestoresEveryByte) {
    Bytes plain(300);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
    Bytes bytes = plain;
    UnscrambleImage(bytes, bytes.size());
    // Without this check a key of 0, which changes nothing, would pass the test too.
    EXPECT_NE(bytes, plain);
    UnscrambleImage(bytes, bytes.size());
    EXPECT_EQ(bytes, plain);
}

// The key follows the low eight bits of the length only.
TEST(MergedImage, KeyOfTheLength) {
    EXPECT_EQ(ScrambleKey(5), ScrambleKey(5));
    // 5 and 261 share the low byte 05.
    EXPECT_EQ(ScrambleKey(5), ScrambleKey(5 + 256));
    EXPECT_NE(ScrambleKey(5), ScrambleKey(6));
    EXPECT_EQ(ScrambleKey(0), scrambleConstant);
}

// Nothing of an earlier, longer file is left behind a later one.
TEST(FirmwareImage, LoadingReplacesTheWholeImage) {
    FirmwareImage image;
    EXPECT_EQ(image.Length(), 0u);
    EXPECT_EQ(image.At(0), 0);
    // 12 bytes with the marker, so the last one lies at offset 11.
    const Bytes longer = MergedImage({{Bytes(10, 0x55), {}, {}, {}}});
    ASSERT_EQ(image.Load(longer), LoadResult::Loaded);
    const Bytes shorter = MergedImage({{Bytes{0x01}, {}, {}, {}}});
    ASSERT_EQ(image.Load(shorter), LoadResult::Loaded);
    EXPECT_EQ(image.Length(), 3u);
    // Offsets 3 and 11 held 55 from the longer file and must now read 0, like anything past the
    // length.
    EXPECT_EQ((Bytes{image.At(0), image.At(1), image.At(2), image.At(3), image.At(11)}),
              (Bytes{0xA5, 0x5A, 0x01, 0, 0}));
    EXPECT_EQ(image.At(kImageCapacity), 0) << "past the buffer";
}

TEST(FirmwareImage, AFileTooLongOrTooShortIsRefusedAndTheImageKept) {
    FirmwareImage image;
    ASSERT_EQ(image.Load(MergedImage({{Bytes{0x01}, {}, {}, {}}})), LoadResult::Loaded);
    EXPECT_EQ(image.Load(Bytes(kImageCapacity + 1, 0)), LoadResult::TooLong);
    for (std::size_t shorter = 0; shorter < kShortestImage; ++shorter)
        EXPECT_EQ(image.Load(Bytes(shorter, 0xA5)), LoadResult::TooShort) << shorter << " bytes hold no part";
    // A refused file must leave the earlier image as it was: 3 bytes, beginning with its marker.
    EXPECT_EQ(image.Length(), 3u);
    EXPECT_EQ(image.At(0), 0xA5);
    // Load judges the length alone; a file without any marker is accepted here and found out only
    // by PlanUpgrade.
    EXPECT_EQ(image.Load(Bytes(kImageCapacity, 0)), LoadResult::Loaded) << "exactly the limit";
}

// XOR is its own inverse, so unscrambling the plain bytes yields the file that Load turns back
// into them. The result of Load is not checked, so plain needs a length that Load accepts.
FirmwareImage PlainImage(const Bytes& plain) {
    FirmwareImage image;
    Bytes file = plain;
    UnscrambleImage(file, file.size());
    image.Load(file);
    return image;
}

TEST(PartLayout, FindNextMarkerKnowsOnlyThePairsOfPartsTwoAndThree) {
    struct Case {
        const char* name;
        Bytes plain;
        std::uint64_t from, found;
    };
    // The two marker bytes are matched separately, A4 or A3 and then 5B or 5C, so the mixed pairs
    // count as well. Without a match the result is the image's length, 4 in the two unseen cases,
    // and a start at or past the length comes back unchanged.
    const Case cases[] = {
        {"A4 5B", {0, 0, 0xA4, 0x5B, 0}, 0, 2},
        {"A3 5C", {0, 0, 0xA3, 0x5C, 0}, 0, 2},
        {"A4 5C", {0, 0xA4, 0x5C, 0}, 0, 1},
        {"A3 5B", {0xA3, 0x5B, 0}, 0, 0},
        {"part 4 marker unseen", {0, 0xA2, 0x5D, 0}, 0, 4},
        {"part 1 marker unseen", {0, 0xA5, 0x5A, 0}, 0, 4},
        {"at the start offset", {0xA4, 0x5B, 0xA3, 0x5C}, 2, 2},
        {"from at the length", {0xA4, 0x5B}, 2, 2},
        {"from past the length", {0xA4, 0x5B}, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindNextMarker(PlainImage(c.plain), c.from), c.found);
    }
}

TEST(PartLayout, PlansThePartsTheUpgradeRuns) {
    // Part 1 takes the whole image, whatever follows it.
    Bytes withMain = PlainLayout({{Bytes(512, 1), Bytes{2}, Bytes{3}, {}}});
    UpgradePlan plan = PlanUpgrade(PlainImage(withMain));
    ASSERT_EQ(plan.parts.size(), 1u);
    // The image is 514 + 3 + 3 = 520 bytes, and only the first marker is taken off: 518 bytes,
    // which is two full blocks and a third for the last 6.
    EXPECT_EQ(plan.parts[0].dataLength, withMain.size() - 2);
    EXPECT_EQ(plan.parts[0].Blocks(), 3u);

    // Slave 1 then IR 2: part 2 ends at the IR marker, part 3's data lies behind it.
    plan = PlanUpgrade(PlainImage(PlainLayout({{{}, Bytes(256, 2), Bytes(3, 3), {}}})));
    ASSERT_EQ(plan.parts.size(), 2u);
    EXPECT_EQ(plan.parts[0].part, 2);
    EXPECT_EQ(plan.parts[0].dataLength, 256u);
    EXPECT_EQ(plan.parts[0].Blocks(), 2u) << "a multiple of 256 gets one more block";
    EXPECT_EQ(plan.parts[1].part, 3);
    // Part 2 takes 2 marker bytes and 256 of data, so the IR marker lies at 258 and its data at
    // 260.
    EXPECT_EQ(plan.parts[1].markerOffset, 258u);
    EXPECT_EQ(plan.parts[1].dataOffset, 260u);
    EXPECT_EQ(plan.parts[1].dataLength, 3u);
    EXPECT_FALSE(plan.badMarker);

    // No marker at the very start means no parts at all, and the plan reports the offset where one
    // was expected.
    plan = PlanUpgrade(PlainImage(Bytes{0x12, 0x34, 0x56}));
    EXPECT_TRUE(plan.parts.empty());
    EXPECT_TRUE(plan.badMarker);
    EXPECT_EQ(plan.badMarkerOffset, 0u);
}

}  // namespace
}  // namespace mc::test
