// The small EDID reader: what it tells of an EDID, and that it leaves out what is not there.

#include "edid/edid_info.h"

#include <algorithm>

#include "edid/base_timings.h"

#include "edid_bytes.h"
#include "edid_fixture.h"

namespace mc::test {
namespace {

TEST(EdidInfo, ReadsManufacturerNameAndPreferredMode) {
    const EdidInfo info = ReadEdidInfo(MakeEdid(0));
    EXPECT_EQ(info.manufacturer, "ABC");
    EXPECT_EQ(info.productName, "TEST TV");
    ASSERT_TRUE(info.preferredMode);
    EXPECT_EQ(info.preferredMode->width, 1920);
    EXPECT_EQ(info.preferredMode->height, 1080);
    EXPECT_EQ(DescribeEdid(info), "Manufacturer ABC, Product TEST TV, Preferred mode 1920x1080 @ 60 Hz");
    // The extension block changes nothing the base block says.
    EXPECT_EQ(DescribeEdid(ReadEdidInfo(MakeEdid(1))), DescribeEdid(info));
}

TEST(EdidInfo, FieldsTheEdidDoesNotHoldAreLeftOut) {
    Bytes noName = MakeEdid(0);
    noName[72 + 3] = 0xFD;  // a range-limits descriptor in its place
    EXPECT_EQ(DescribeEdid(ReadEdidInfo(noName)), "Manufacturer ABC, Preferred mode 1920x1080 @ 60 Hz");

    Bytes noTiming = MakeEdid(0);
    noTiming[54] = noTiming[55] = 0;
    noTiming[8] = noTiming[9] = 0;  // no letters
    EXPECT_EQ(DescribeEdid(ReadEdidInfo(noTiming)), "Product TEST TV");

    EXPECT_EQ(DescribeEdid(ReadEdidInfo(Bytes(127, 0))), "");
}

TEST(EdidInfo, RefreshIsShownAsTheTimingGivesIt) {
    Bytes e = MakeEdid(0);
    e[54] = 0xF3, e[55] = 0x39;  // 148.35 MHz: 59.94 Hz
    EXPECT_EQ(DescribeEdid(ReadEdidInfo(e)), "Manufacturer ABC, Product TEST TV, Preferred mode 1920x1080 @ 59.94 Hz");
}

// 1920x1080i: 74.25 MHz over 2200 x 562 lines of a field and the half line between fields.
constexpr std::uint8_t kTiming1080i[18] = {0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20,
                                           0x58, 0x2C, 0x25, 0x00, 0, 0, 0, 0, 0, 0x9E};

TEST(EdidInfo, AnInterlacedFieldRateCountsTheHalfLine) {
    Bytes e = MakeEdid(0);
    std::copy(std::begin(kTiming1080i), std::end(kTiming1080i), e.begin() + 54);
    const EdidInfo info = ReadEdidInfo(e);
    ASSERT_TRUE(info.preferredMode);
    EXPECT_EQ(info.preferredMode->height, 1080);
    EXPECT_TRUE(info.preferredMode->interlaced);
    EXPECT_NEAR(info.preferredMode->refreshHz, 60.0, 1e-9);
    EXPECT_EQ(DescribeEdid(info), "Manufacturer ABC, Product TEST TV, Preferred mode 1920x1080i @ 60 Hz");
}

// Before EDID 1.4 byte 24 bit 1 says whether the first detailed timing is preferred; from
// 1.4 on it always is, and so it is behind a CTA-861 block.
TEST(EdidInfo, ThePreferredTimingByVersionByte24AndCtaBlock) {
    const struct {
        std::uint8_t revision, features;
        bool cta, preferred;
    } cases[] = {{3, 0x02, false, true}, {3, 0x00, false, false}, {0, 0x00, false, false},
                 {4, 0x00, false, true}, {4, 0x02, false, true},  {3, 0x00, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "1." << int(c.revision) << ", byte 24 = " << int(c.features)
                                        << (c.cta ? ", a CTA-861 block" : ""));
        Bytes e = MakeEdid(0);
        e[19] = c.revision, e[24] = c.features;
        if (c.cta) e = WithBlocks(e, {CtaBlock({})}, 1);
        Seal(e, 0);
        const EdidInfo info = ReadEdidInfo(e);
        EXPECT_EQ(info.preferredMode.has_value(), c.preferred);
        EXPECT_EQ(info.version, "1." + std::to_string(c.revision));
    }
}

// A CTA-861 block with a video, audio, HDMI, HDMI Forum, HDR static metadata and YCbCr 4:2:0
// data block, and a detailed timing behind them.
TEST(EdidInfo, TheSummaryOfACta861Block) {
    Bytes e = MakeEdid(1);
    const Bytes dataBlocks{
        0x43, 0x90, 0x61, 0x05,                                 // video: VIC 16 native, 97, 5
        0x26, 0x09, 0x07, 0x07, 0x15, 0x07, 0x50,              // audio: LPCM 2 ch, AC-3 6 ch
        0x67, 0x03, 0x0C, 0x00, 0x10, 0x00, 0x00, 0x3C,        // HDMI: 1.0.0.0, 300 MHz
        0x66, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0x80,              // HDMI Forum: 600 MHz
        0xE3, 0x06, 0x0D, 0x01,                                 // HDR: SDR, SMPTE ST 2084, HLG
        0xE2, 0x0E, 0x60,                                       // YCbCr 4:2:0 only: VIC 96
    };
    std::fill(e.begin() + 128, e.end(), 0);
    e[128] = 0x02, e[129] = 0x03, e[130] = static_cast<std::uint8_t>(4 + dataBlocks.size()), e[131] = 0x70;
    std::copy(dataBlocks.begin(), dataBlocks.end(), e.begin() + 132);
    std::copy(std::begin(kTiming1080i), std::end(kTiming1080i), e.begin() + 132 + dataBlocks.size());
    Seal(e, 1);

    const EdidInfo info = ReadEdidInfo(e);
    EXPECT_EQ(info.extensionTypes, std::vector<std::string>{"CTA-861 Extension Block"});
    EXPECT_EQ(info.maxTmdsMHz, 600);
    EXPECT_TRUE(info.hdmi && info.hdmi2);
    EXPECT_EQ(info.cecAddress, "1.0.0.0");
    EXPECT_EQ(info.hdrTransfers, (std::vector<std::string>{"SDR", "HDR10 (SMPTE ST 2084)", "HLG"}));
    ASSERT_EQ(info.audio.size(), 2u);
    EXPECT_EQ(info.audio[1].name, "AC-3");
    EXPECT_EQ(info.audio[1].channels, 6);
    EXPECT_TRUE(info.uhdAt60);
    EXPECT_EQ(info.nativeMode, info.preferredMode) << "the panel's preferred timing comes first";
    const std::vector<std::string> lines = SummaryLines(info);
    for (const char* line : {"Largest modes: 3840x2160 @ 60, 50 Hz (4K at 60 Hz)", "YCbCr 4:2:0: 3840x2160 @ 50 Hz",
                             "Audio: LPCM 2 ch, AC-3 6 ch", "HDMI: 2.x (HDMI Forum block)", "Maximum TMDS rate: 600 MHz",
                             "HDR static metadata: SDR, HDR10 (SMPTE ST 2084), HLG", "CEC physical address: 1.0.0.0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

    // When byte 24 does not call the first detailed timing native, the native video code is.
    e[24] = 0;
    Seal(e, 0);
    ASSERT_TRUE(ReadEdidInfo(e).nativeMode);
    EXPECT_EQ(ModeText(*ReadEdidInfo(e).nativeMode), "1920x1080 @ 60 Hz");
}

// The monitor name descriptor holds up to 13 characters, ended by a line feed; a NUL or any
// other byte that is not text ends it too, as some displays write it.
TEST(EdidInfo, TheProductNameEndsAtALineFeedOrANul) {
    const struct {
        const char* name;
        Bytes text;  // bytes 5..17 of the descriptor
        std::string expected;
    } cases[] = {
        {"line feed and blanks", {'T', 'V', ' ', 0x0A, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "TV"},
        {"a NUL", {'T', 'E', 'S', 'T', 0x00, 'J', 'U', 'N', 'K', 0x0A, ' ', ' ', ' '}, "TEST"},
        {"thirteen letters", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}, "ABCDEFGHIJKLM"},
        {"a control byte", {'T', 0x07, 'V', 0x0A, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "T"},
        {"a byte above ASCII", {'T', 'V', 0xA0, 'X', 0x0A, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "TV"},
        {"a NUL first", {0x00, 'T', 'V', 0x0A, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes e = MakeEdid(0);
        std::copy(c.text.begin(), c.text.end(), e.begin() + 72 + 5);
        Seal(e, 0);
        EXPECT_EQ(ReadEdidInfo(e).productName, c.expected);
    }
}

// EDID 1.4's byte 24 says whether the first detailed timing is the panel's native format;
// before 1.4 a preferred timing is the native one. A CTA-861 block counts native detailed
// timings from the base block's first, or marks a video code native.
TEST(EdidInfo, TheNativeModeByTheStatementClosestToThePanel) {
    const struct {
        std::uint8_t revision, features, ctaNativeCount, svd;
        const char* native;  // nullptr: none
    } cases[] = {
        {3, 0x02, 0, 0x10, "1920x1080 @ 60 Hz"},
        {3, 0x00, 0, 0x10, nullptr},
        {4, 0x02, 0, 0x10, "1920x1080 @ 60 Hz"},
        {4, 0x00, 0, 0x10, nullptr},  // preferred, but not native
        {4, 0x00, 1, 0x10, "1920x1080 @ 60 Hz"},
        {4, 0x00, 0, 0x84, "1280x720 @ 60 Hz"},  // VIC 4 marked native
        {4, 0x02, 0, 0x84, "1920x1080 @ 60 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "1." << int(c.revision) << ", byte 24 " << int(c.features)
                                        << ", native count " << int(c.ctaNativeCount) << ", SVD " << int(c.svd));
        Bytes base = MakeEdid(0);
        base[19] = c.revision, base[24] = c.features;
        const EdidInfo info = ReadEdidInfo(WithBlocks(base, {CtaBlock({0x42, c.svd, 0x03}, c.ctaNativeCount)}, 1));
        EXPECT_EQ(info.nativeMode ? ModeText(*info.nativeMode) : "none", c.native ? c.native : "none");
    }
}

// Bytes 35..37 name timings of the monitor timing tables (and a few older ones) by one bit
// each; their refresh is the one of the table's totals.
TEST(EdidTimings, EstablishedTimingsAtTheRatesOfTheirTable) {
    const struct {
        std::uint8_t bytes[3];
        const char* modes;
    } cases[] = {
        {{0x20, 0x00, 0x00}, "640x480 @ 59.94 Hz"},
        {{0x01, 0x08, 0x00}, "800x600 @ 60.32 Hz; 1024x768 @ 60 Hz"},
        {{0x80, 0x01, 0x80}, "720x400 @ 70.08 Hz; 1280x1024 @ 75.02 Hz; 1152x870 @ 75.06 Hz"},
        {{0x00, 0x10, 0x00}, "1024x768i @ 86.96 Hz"},
        {{0x00, 0x00, 0x7F}, "none"},  // the manufacturer's own bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modes);
        EXPECT_EQ(ModesText(EstablishedTimings(c.bytes)), c.modes);
    }
    // Every bit names a timing of the table: 17 in bytes 35..37, 44 in the descriptor.
    const std::uint8_t all[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(EstablishedTimings(std::span(all, 3)).size(), 17u);
    EXPECT_EQ(EstablishedTimingsIII(all).size(), 44u);
}

// Two bytes: the width in steps of 8 from 256, the aspect ratio (16:10 from EDID 1.3 on, 1:1
// before) and the refresh from 60 Hz. A timing of the tables takes their exact rate.
TEST(EdidTimings, StandardTimingsByAspectRatioAndEdidVersion) {
    const struct {
        std::uint8_t first, second;
        bool aspect1to1;
        const char* mode;
    } cases[] = {
        {0x81, 0x80, false, "1280x1024 @ 60.02 Hz"},  // 5:4
        {0xD1, 0xC0, false, "1920x1080 @ 60 Hz"},     // 16:9
        {0xD1, 0x00, false, "1920x1200 @ 59.88 Hz"},  // 16:10
        {0xD1, 0x00, true, "1920x1920 @ 60 Hz"},      // 1:1 before 1.3
        {0x61, 0x4F, false, "1024x768 @ 75.03 Hz"},   // 4:3
        {0xA9, 0xC0, false, "1600x900 @ 60 Hz"},      // the table's reduced blanking one
        {0x31, 0x4A, false, "640x480 @ 70 Hz"},       // no table entry: the rate as given
        {0x81, 0xC0, false, "1280x720 @ 60 Hz"},
        {0x01, 0x01, false, "none"},
        {0x00, 0x00, false, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto mode = StandardTiming(c.first, c.second, c.aspect1to1);
        EXPECT_EQ(mode ? ModeText(*mode) : "none", c.mode);
    }
}

// The largest modes count every list of the base block, not its detailed timings alone.
TEST(EdidInfo, TheLargestModesCountTheEstablishedAndStandardTimings) {
    Bytes e = MakeEdid(0);
    const Bytes lists{0x21, 0x08, 0x00,                                                   // 640x480, 800x600, 1024x768
                      0xD1, 0xC0, 0xD1, 0xCA, 0x81, 0x80, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
    std::copy(lists.begin(), lists.end(), e.begin() + 35);
    Seal(e, 0);
    const EdidInfo info = ReadEdidInfo(e);
    EXPECT_EQ(ModesText(info.largestModes), "1920x1080 @ 70, 60 Hz");
    EXPECT_EQ(ModesText(info.modes),
              "1920x1080 @ 60, 70 Hz; 640x480 @ 59.94 Hz; 800x600 @ 60.32 Hz; 1024x768 @ 60 Hz; 1280x1024 @ 60.02 Hz");
}

// A video timing extension counts its detailed timings, coordinated timing codes and
// standard timings in bytes 2..4; they follow one another from byte 5.
TEST(EdidInfo, AVideoTimingExtensionAddsItsDetailedAndStandardTimings) {
    Bytes block(128, 0);
    const Bytes timings{0x10, 0x01, 1, 1, 2,
                        0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20, 0x58, 0x2C, 0x25, 0x00, 0, 0, 0, 0, 0, 0x9E,
                        0x00, 0x00, 0x00,  // a coordinated timing code, unread
                        0xA9, 0xC0, 0xE1, 0x00};
    std::copy(timings.begin(), timings.end(), block.begin());
    const EdidInfo info = ReadEdidInfo(WithBlocks(MakeEdid(0), {block}, 1));
    EXPECT_EQ(info.extensionTypes, std::vector<std::string>{"Video Timing Extension Block"});
    EXPECT_EQ(ModesText(info.modes), "1920x1080 @ 60 Hz; 1920x1080i @ 60 Hz; 1600x900 @ 60 Hz; 2048x1280 @ 60 Hz");
    EXPECT_EQ(ModesText(info.largestModes), "2048x1280 @ 60 Hz");
}

// A laptop panel's EDID: a 1.4 base block with no detailed timing, the modes in DisplayID.
TEST(EdidInfo, DisplayIdTimingsAndTheNativePixelsOfItsDisplayParameters) {
    const struct {
        const char* name;
        Bytes block;
        const char *preferred, *native, *largest;
    } cases[] = {
        {"1.x: type I",
         DisplayIdBlock(0x12, Cat(DisplayIdData(0x03, {kTypeI1080p60Preferred}), DisplayParameters(0x01, 1920, 1080))),
         "1920x1080 @ 60 Hz", "1920x1080 @ 60 Hz", "1920x1080 @ 60 Hz"},
        {"2.0: type VII, pixels no timing has",
         DisplayIdBlock(0x20, Cat(DisplayIdData(0x22, {kTypeVII2160p120, kTypeVII2160p60Preferred}),
                                  DisplayParameters(0x21, 4096, 2304))),
         "3840x2160 @ 60 Hz", "4096x2304", "3840x2160 @ 120, 60 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes base = MakeEdid(0);
        base[19] = 4, base[24] = 0x00;
        std::fill(base.begin() + 54, base.begin() + 72, 0);
        const EdidInfo info = ReadEdidInfo(WithBlocks(base, {c.block}, 1));
        EXPECT_EQ(info.extensionTypes, std::vector<std::string>{"DisplayID Extension Block"});
        ASSERT_TRUE(info.preferredMode && info.nativeMode);
        EXPECT_EQ(ModeText(*info.preferredMode), c.preferred);
        EXPECT_EQ(ModeText(*info.nativeMode), c.native);
        EXPECT_EQ(ModesText(info.largestModes), c.largest);
    }
}

}  // namespace
}  // namespace mc::test
