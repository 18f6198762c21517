// The small EDID reader: what it tells of an EDID, and that it leaves out what is not there.

#include "edid/edid_info.h"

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

}  // namespace
}  // namespace mc::test
