// The status line: the device's type, size and version (and over serial its identification),
// asked for each time the page is shown; and how the TCP decoder chooses what it honours.

#include "firmware/firmware_fixture.h"

#include "link/app_state.h"

namespace mc::test {
namespace {

using namespace command;

const std::string kGap = "          ";  // ten blanks between size and version

TEST_F(FirmwarePageTest, TheStatusLineOnEitherLink) {
    device.State().deviceType = 2;
    device.State().inputs = 8;
    device.State().outputs = 8;
    device.State().versionMajor = 1;
    device.State().versionMinor = 5;
    struct Case {
        const char* name;
        bool tcp;
        std::vector<std::string> queries;
        std::string line;
    };
    const Case cases[] = {
        {"TCP", true, {"01 01 00 00 00", "01 02 00 00 00", "01 03 00 00 00"}, "Device: HDBT MATRIX 8x8" + kGap + "Version: 1.5"},
        {"serial", false, {"01 01 00 00 00", "01 02 00 00 00", "01 03 00 00 00", "01 06 00 00 00"},
         "Device: HDBT MATRIX 8x8" + kGap + "Version: 1.5 - MX44-SIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        trace.Clear();
        c.tcp ? ShowOnTcp() : ShowOnSerial();
        EXPECT_EQ(Commands(), c.queries);
        EXPECT_EQ(page->ItemText(kStatusLine), c.line);
        EXPECT_EQ(page->queryReady, 1);
    }
    EXPECT_EQ(state.serialStopBits, 2) << "the serial page resumes the link with two stop bits";
}

// An unknown type keeps the name before it; the line is made afresh from the latest replies,
// however often the page is shown.
TEST_F(FirmwarePageTest, AnUnknownDeviceTypeKeepsTheName) {
    ShowOnSerial();
    device.State().deviceType = 7;
    device.State().versionMinor = 4;
    ShowPage();
    EXPECT_EQ(page->DeviceDescription(false), "Device: HDMI MATRIX 4x4" + kGap + "Version: 1.4");
}

TEST_F(FirmwarePageTest, ShowingThePageWithoutALink) {
    struct Case {
        const char* name;
        bool tcp;
        const char* notice;
    };
    for (const Case& c : {Case{"serial port not open", false, "Open COM failed!"},
                          Case{"no TCP connection", true, "Connect to Matrix failed!"}}) {
        SCOPED_TRACE(c.name);
        page.reset();
        trace.Clear();
        state.linkMode = c.tcp ? LinkMode::Tcp : LinkMode::Serial;
        state.deviceIp = "192.168.0.222";  // nobody there
        ShowPage();
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(Times(TraceKind::NoticeClosed).size(), 1u);
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(page->ItemText(kStatusLine), "");
        EXPECT_EQ(page->queryReady, 0);
    }
}

// Once Upgrade was pressed a device-type reply is a reboot check: the line stays.
TEST_F(FirmwarePageTest, AfterUpgradeADeviceTypeReplyIsNoDeviceInformation) {
    ShowOnSerial();
    const std::string line = page->ItemText(kStatusLine);
    OpenImage({{Counting(300), {}, {}, {}}});
    Upgrade();
    device.State().deviceType = 2;
    SerialReply(BuildFrame(kDeviceType, {.p1 = 2}));
    EXPECT_EQ(page->ItemText(kStatusLine), line);
    EXPECT_EQ(page->DeviceDescription(false).find("HDBT"), std::string::npos);
}

// Both replies of one TCP read are decoded, in order, each by the step that waits for it.
TEST_F(FirmwarePageTest, TwoFramesInOneTcpReadDecodeBoth) {
    device.Faults().silentFor = {kDeviceType, kMatrixSize, kVersion};
    ShowOnTcp();
    const CommandFrame type = BuildFrame(kDeviceType, {.p1 = 2}), size = BuildFrame(kMatrixSize, {.p1 = 8, .p3 = 8});
    Bytes both = FrameBytes(type);
    const Bytes second = FrameBytes(size);
    both.insert(both.end(), second.begin(), second.end());
    TcpRead(both);
    EXPECT_EQ(page->DeviceDescription(true), "Device: HDBT MATRIX 8x8");

    // A read longer than the page's buffer: its frame decodes, the bytes behind are skipped.
    Bytes flood(1500, 0x11);
    const CommandFrame version = BuildFrame(kVersion, {.p1 = 2, .p3 = 1});
    std::copy(version.begin(), version.end(), flood.begin());
    TcpRead(flood);
    EXPECT_EQ(page->ItemText(kStatusLine), "Device: HDBT MATRIX 8x8" + kGap + "Version: 2.1");
}

// Over TCP the standby report counts only once the page has sent its query, and the upgrade
// rows only once Upgrade was pressed.
TEST_F(FirmwarePageTest, TheTcpDecoderHonoursRowsByTheFlags) {
    ShowOnTcp();
    const CommandFrame standby = BuildFrame(kStandbyReport);
    page->queryReady = 0;
    TcpRead(FrameBytes(standby));
    EXPECT_TRUE(Notices().empty());
    page->queryReady = 1;
    CommandFrame garbled = standby;
    ++garbled[kFrameChecksum];
    TcpRead(FrameBytes(garbled));
    EXPECT_TRUE(Notices().empty()) << "a wrong checksum: no report";
    page->queryReady = 1;
    TcpRead(FrameBytes(standby));
    loop.RunFor(3000);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Matrix is in standby mode!"});

    // A start acceptance while the page only reads device information does nothing.
    trace.Clear();
    page->deviceInfoMode = 1;
    TcpRead(FrameBytes(BuildFrame(kFirmwarePart1, {.p1 = 0xAA})));
    loop.RunFor(1000);
    EXPECT_FALSE(page->TimerArmed(kPrepareTimer));
    EXPECT_FALSE(page->TimerArmed(kPrepare80Retry));
    // After Upgrade the start's acceptance is taken.
    device.Faults().silentFor = {kFirmwarePart1};
    OpenImage({{Counting(300), {}, {}, {}}});
    Upgrade();
    TcpRead(FrameBytes(BuildFrame(kFirmwarePart1, {.p1 = 0xAA})));
    EXPECT_TRUE(page->TimerArmed(kPrepareTimer));
}

}  // namespace
}  // namespace mc::test
