// The fitting of longer EDIDs into the bytes the device takes: which blocks stay, the
// extension override made true of the fitted EDID, and what the user is told was lost.

#include "edid/edid_fit.h"

#include "edid/cta_block.h"
#include "edid/edid_file.h"
#include "edid_bytes.h"
#include "edid_fixture.h"

namespace mc::test {
namespace {

// An EDID of base + DisplayID + `tail`, byte 126 counting them, every block summed to 0.
Bytes ThreeBlocks(std::uint8_t tailTag) {
    Bytes e = MakeEdid(0);
    e[126] = 2;
    for (std::uint8_t tag : {std::uint8_t{0x70}, tailTag}) {
        Bytes block(128, 0);
        block[0] = tag, block[1] = 0x03;
        block[127] = static_cast<std::uint8_t>(-(tag + 3));
        e.insert(e.end(), block.begin(), block.end());
    }
    e[127] = 0;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 127; ++i) sum = static_cast<std::uint8_t>(sum + e[i]);
    e[127] = static_cast<std::uint8_t>(-sum);
    return e;
}

TEST(EdidFit, TheBaseBlockAndTheFirstCtaBlockInTheBytesTheDeviceTakes) {
    const FittedEdid withCta = FitEdid(ThreeBlocks(0x02));
    ASSERT_EQ(withCta.bytes.size(), 256u) << withCta.problem;
    EXPECT_EQ(withCta.bytes[126], 1);
    EXPECT_EQ(withCta.bytes[128], 0x02);
    ASSERT_EQ(withCta.leftOut.size(), 1u);
    EXPECT_EQ(BlockName(withCta.leftOut[0]), "block 1 (DisplayID Extension Block)");
    EXPECT_EQ(CheckEdidFile(withCta.bytes, EdidImage{}).verdict, FileVerdict::Accepted);

    const FittedEdid baseOnly = FitEdid(ThreeBlocks(0x70));
    ASSERT_EQ(baseOnly.bytes.size(), 128u);
    EXPECT_EQ(baseOnly.bytes[126], 0);
    EXPECT_EQ(baseOnly.leftOut.size(), 2u);
    EXPECT_EQ(CheckEdidFile(baseOnly.bytes, EdidImage{}).verdict, FileVerdict::Accepted);

    Bytes miscounted = ThreeBlocks(0x02);
    miscounted.resize(256);
    EXPECT_EQ(FitEdid(miscounted).problem, "byte 126 counts 2 extension blocks, but the file holds 1");
    Bytes badSum = ThreeBlocks(0x02);
    badSum[300] ^= 1;
    EXPECT_EQ(FitEdid(badSum).problem, "block 2's checksum is wrong");
    EXPECT_TRUE(FitEdid(Bytes(200, 0)).bytes.empty());
}

// HDMI 2.1 sinks of more than two blocks keep byte 126 at 1 and count their blocks in an
// extension override, the first data block of block 1. The fitted EDID holds one extension,
// so the override says 1, or goes when it holds anything but its one-byte count.
TEST(EdidFit, TheExtensionOverrideCountsTheOneBlockTheFittedEdidHolds) {
    const Bytes video{0x42, 0x10, 0x04};  // VIC 16, VIC 4
    const struct {
        const char* name;
        Bytes overrideBlock;
        std::size_t byte126;
        OverrideFit fate;
        Bytes fittedData;  // bytes 4.. of the fitted CTA-861 block
        std::string line;
    } cases[] = {
        {"a count", {0xE2, 0x78, 0x03}, 1, OverrideFit::Rewritten, {0xE2, 0x78, 0x01, 0x42, 0x10, 0x04},
         "Extension override: it counted 3 extension blocks; it now counts 1, the block the file holds"},
        {"a count and a stray byte", {0xE3, 0x78, 0x03, 0x00}, 3, OverrideFit::Dropped, {0x42, 0x10, 0x04, 0x00},
         "Extension override: taken out, as it held other than the one byte of its count"},
        {"no count", {0xE1, 0x78}, 3, OverrideFit::Dropped, {0x42, 0x10, 0x04, 0x00},
         "Extension override: taken out, as it held other than the one byte of its count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = c.overrideBlock;
        data.insert(data.end(), video.begin(), video.end());
        const Bytes displayId = DisplayIdBlock(0x12, {});
        const Bytes edid = WithBlocks(MakeEdid(0), {CtaBlock(data), displayId, displayId}, c.byte126);
        EXPECT_EQ(ReadEdidInfo(edid).extensionTypes.size(), 3u) << "the reader counts as the override does";

        const FittedEdid fit = FitEdid(edid);
        ASSERT_EQ(fit.bytes.size(), 256u) << fit.problem;
        EXPECT_EQ(fit.extensionOverride, c.fate);
        const auto fittedData = fit.bytes.begin() + 132;
        EXPECT_EQ(Bytes(fittedData, fittedData + std::ptrdiff_t(c.fittedData.size())), c.fittedData);
        EXPECT_EQ(fit.bytes[130], 4 + video.size() + (c.fate == OverrideFit::Rewritten ? 3 : 0));
        const std::vector<std::string> lines = FitLines(fit);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        EXPECT_EQ(CheckEdidFile(fit.bytes, EdidImage{}).verdict, FileVerdict::Accepted);
        EXPECT_EQ(ReadEdidInfo(fit.bytes).extensionTypes, std::vector<std::string>{"CTA-861 Extension Block"});
        EXPECT_EQ(ModesText(ReadEdidInfo(fit.bytes).modes), ModesText(ReadEdidInfo(edid).modes));
    }

    // An override counting more blocks than the file holds makes it no whole EDID.
    const Bytes short3 = WithBlocks(MakeEdid(0), {CtaBlock({0xE2, 0x78, 0x03}), DisplayIdBlock(0x12, {})}, 1);
    EXPECT_EQ(FitEdid(short3).problem, "the extension override counts 3 extension blocks, but the file holds 2");
}

// A DisplayID block holding a 3840x2160 panel's timings, the 60 Hz one preferred, and one
// holding the base block's 1080p as its preferred timing.
TEST(EdidFit, EachBlockLeftOutIsToldWithTheModesOnlyItHeld) {
    const Bytes panel = DisplayIdBlock(0x20, DisplayIdData(0x22, {kTypeVII2160p120, kTypeVII2160p60Preferred}));
    const Bytes base = DisplayIdBlock(0x12, DisplayIdData(0x03, {kTypeI1080p60Preferred}));
    const struct {
        const char* name;
        std::vector<Bytes> blocks;
        std::vector<std::string> lines;
    } cases[] = {
        {"a CTA-861 block kept",
         {CtaBlock({0x42, 0x10, 0x04}), panel},
         {"Left out: block 2 (DisplayID Extension Block)", "  modes only it names: 3840x2160 @ 120, 60 Hz",
          "  its preferred timing: 3840x2160 @ 60 Hz"}},
        {"DisplayID alone",
         {panel, base},
         {"Left out: block 1 (DisplayID Extension Block)", "  modes only it names: 3840x2160 @ 120, 60 Hz",
          "  its preferred timing: 3840x2160 @ 60 Hz", "Left out: block 2 (DisplayID Extension Block)",
          "  no mode the fitted EDID lacks", "  its preferred timing: 1920x1080 @ 60 Hz",
          "The device takes these 128 bytes as a bare base block, with no extension block: sources see only the "
          "base block's modes, without the DisplayID-only modes above, and not the DisplayID preferred timing "
          "3840x2160 @ 60 Hz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FittedEdid fit = FitEdid(WithBlocks(MakeEdid(0), c.blocks, c.blocks.size()));
        ASSERT_FALSE(fit.bytes.empty()) << fit.problem;
        EXPECT_EQ(FitLines(fit), c.lines);
    }
}

}  // namespace
}  // namespace mc::test
