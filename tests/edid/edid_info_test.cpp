// The small EDID reader: what it tells of an EDID, and that it leaves out what is not there.

#include "edid/edid_info.h"

#include <algorithm>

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

// Block `n` summed to 0 again after a change.
void Seal(Bytes& e, std::size_t n) {
    std::uint8_t sum = 0;
    for (std::size_t i = n * 128; i < n * 128 + 127; ++i) sum = static_cast<std::uint8_t>(sum + e[i]);
    e[n * 128 + 127] = static_cast<std::uint8_t>(-sum);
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
// 1.4 on it always is.
TEST(EdidInfo, ThePreferredTimingByVersionAndByte24) {
    const struct {
        std::uint8_t revision, features;
        bool preferred;
    } cases[] = {{3, 0x02, true}, {3, 0x00, false}, {0, 0x00, false}, {4, 0x00, true}, {4, 0x02, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "1." << int(c.revision) << ", byte 24 = " << int(c.features));
        Bytes e = MakeEdid(0);
        e[19] = c.revision, e[24] = c.features;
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

    // Without a preferred timing in the base block, the block's native video code is native.
    e[24] = 0;
    Seal(e, 0);
    ASSERT_TRUE(ReadEdidInfo(e).nativeMode);
    EXPECT_EQ(ModeText(*ReadEdidInfo(e).nativeMode), "1920x1080 @ 60 Hz");
}

}  // namespace
}  // namespace mc::test
