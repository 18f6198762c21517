// How an upgrade ends when it does not succeed: unanswered steps, refused parts, a device that
// does not come back from its restart, the standby report, and a link that is not there.

#include "firmware/firmware_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using namespace command;

// Each silent step is sent twice and then given up with its own Messages line; timers of
// the steps before it keep running, so the time-out comes where the step's own pair ends.
TEST_F(FirmwarePageTest, AnUnansweredStepIsRepeatedOnceThenGivenUp) {
    struct Case {
        const char* name;
        ControllerImages images;
        int silentAfterFrames;      // the device answers this many frames, then nothing
        std::string repeated;       // the step sent twice
        std::int64_t firstMs, secondMs, timeOutMs;
        const char* line;
    };
    const Bytes data = Counting(600);
    const Case cases[] = {
        {"part 1 start", {{data, {}, {}, {}}}, 0, "20 01 01 00 00", 0, 3000, 6000, "Write to Part_1.1.0.0 failed\r\n"},
        {"prepare 80", {{data, {}, {}, {}}}, 1, "20 01 80 00 00", 200, 3200, 6200, "Write to Part_1.1.0.0 failed\r\n"},
        {"prepare 10", {{data, {}, {}, {}}}, 2, "20 01 10 00 00", 200, 4200, 8200, "Write to Part_1.1.0.0 failed\r\n"},
        {"first block", {{data, {}, {}, {}}}, 3, "20 01 AA 00 00", 200, 7400, 14400, "Upgrading Part_1.1.0.0 failed\r\n"},
        {"later block", {{data, {}, {}, {}}}, 4, "20 01 AA 00 00", 0, 7100, 15100, "Upgrading Part_1.1.0.0 failed\r\n"},
        {"part 2 start", {{{}, data, {}, {}}}, 0, "20 02 01 00 00", 0, 3000, 6000, "Upgrading Part_2.1.0.0 failed\r\n"},
        {"part 2 first block", {{{}, data, {}, {}}}, 1, "20 02 AA 00 00", 0, 7200, 14200, "Upgrading Part_2.1.0.0 failed\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        device = sim::MatrixDevice{};
        ShowOnSerial();
        OpenImage(c.images);
        device.Faults().silentAfterFrames = device.FramesReceived() + c.silentAfterFrames;
        Upgrade();
        const std::int64_t t0 = loop.NowMs();
        loop.RunFor(30000);

        std::vector<std::int64_t> times = SentTimes(c.repeated);
        ASSERT_GE(times.size(), 2u) << trace.Dump();
        const std::int64_t first = times[times.size() - 2], second = times.back();
        EXPECT_EQ(second - first, c.secondMs - c.firstMs);
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{first - c.firstMs + c.timeOutMs})
            << trace.Dump();
        (void)t0;
        EXPECT_NE(Messages().find(c.line), std::string::npos) << Messages();
        EXPECT_EQ(page->upgradeRunning, 0);
        EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
        EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    }
}

TEST_F(FirmwarePageTest, ARefusedPart1ShowsItsNotice) {
    ShowOnSerial();
    device.Faults().refuseUpgradePart = 1;
    OpenImage({{Counting(600), {}, {}, {}}});
    Upgrade();
    loop.RunFor(1000);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Write to Part_1.1.0.0 failed!"});
    EXPECT_EQ(Messages(), "Upgrading Part_1.1.0.0...\r\nWrite to Part_1.1.0.0 failed\r\n");
    EXPECT_EQ(page->upgradeRunning, 0);
    EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
}

// The message box is modal: the line follows once the operator has pressed OK.
TEST_F(FirmwarePageTest, ARefusedPart2ShowsTheMessageBox) {
    ShowOnSerial();
    device.Faults().refuseUpgradePart = 2;
    dialogs.PressOkAfter(800);
    OpenImage({{{}, Counting(600), {}, {}}});
    Upgrade();
    loop.Schedule(loop.NowMs() + 400, [&] { EXPECT_EQ(Messages(), "Upgrading Part_2.1.0.0...\r\n"); });
    loop.RunFor(1500);
    const std::vector<TraceEvent> boxes = trace.Of(TraceKind::MessageBoxOpened);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Write to Part_2.1.0.0 failed");
    EXPECT_EQ(Times(TraceKind::MessageBoxClosed), std::vector<std::int64_t>{boxes[0].timeMs + 800});
    EXPECT_EQ(Messages(), "Upgrading Part_2.1.0.0...\r\nWrite to Part_2.1.0.0 failed\r\n");
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(page->upgradeRunning, 0);
}

// A refused start ends the upgrade: nothing is sent again, and the device accepting a start
// afterwards starts nothing behind the operator's back.
TEST_F(FirmwarePageTest, ARefusalEndsTheUpgrade) {
    for (const int part : {1, 2}) {
        SCOPED_TRACE(part);
        page.reset();
        device = sim::MatrixDevice{};
        ShowOnSerial();
        device.Faults().refuseUpgradePart = part;
        dialogs.PressOkAfter(100);
        OpenImage(part == 1 ? ControllerImages{{Counting(600), {}, {}, {}}} : ControllerImages{{{}, Counting(600), {}, {}}});
        Upgrade();
        loop.RunFor(1000);
        device.Faults().refuseUpgradePart = 0;
        const std::string messages = Messages();
        loop.RunFor(20000);
        EXPECT_EQ(Commands().size(), 1u) << trace.Dump();
        EXPECT_TRUE(SentBlocks().empty());
        const std::uint8_t command = part == 1 ? 0x01 : 0x02;
        SerialReply(FrameBytes(BuildFrame({0x20, command}, {.p1 = 0xAA})));  // a late acceptance
        loop.RunFor(20000);
        EXPECT_EQ(Commands().size(), 1u) << trace.Dump();
        EXPECT_EQ(Messages(), messages);
        EXPECT_EQ(page->upgradeRunning, 0);
        EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
        EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    }
}

// Eight queries 3 s apart; a device of type 2 answers them but never reads as rebooted.
TEST_F(FirmwarePageTest, ADeviceThatDoesNotComeBackEndsTheWaitAfterEightQueries) {
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent after the restart" : "answers as type 2");
        page.reset();
        device = sim::MatrixDevice{};
        ShowOnSerial();
        if (silent) device.Faults().neverBackFromReboot = true;
        else device.State().deviceType = 2;
        OpenImage({{{}, Counting(300), {}, {}}});
        Upgrade();
        loop.RunFor(60000);
        const std::vector<std::int64_t> queries = SentTimes("01 01 00 00 00");
        ASSERT_EQ(queries.size(), 8u) << trace.Dump();
        for (std::size_t i = 1; i < queries.size(); ++i) EXPECT_EQ(queries[i] - queries[i - 1], 3000);
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{queries.back() + 3000});
        EXPECT_EQ(Messages(),
                  "Upgrading Part_2.1.0.0...\r\n"
                  "Part_2.1.0.0 upgrading complete\r\n"
                  "System rebooting,Please wait...\r\n"
                  "Write to Part_1.1.0.0 failed\r\n");
        EXPECT_EQ(page->upgradeRunning, 0);
    }
}

// The standby report stops every timer of the page; the upgrade ends without a line or a word
// to the main window, and Upgrade can be pressed again.
TEST_F(FirmwarePageTest, StandbyDuringTheTransferEndsTheUpgrade) {
    ShowOnSerial();
    OpenImage({{Counting(2000), {}, {}, {}}});
    Upgrade();
    const std::int64_t t0 = loop.NowMs();
    loop.Schedule(t0 + 1000, [&] { device.State().standby = true; });
    loop.RunFor(60000);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Matrix is in standby mode!"});
    const std::vector<std::int64_t> opened = Times(TraceKind::NoticeOpened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{opened[0] + 2500});
    EXPECT_EQ(Messages(), "Upgrading Part_1.1.0.0...\r\n");
    EXPECT_EQ(page->upgradeRunning, 0);
    EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
    EXPECT_TRUE(BusyValues().empty());
    // Nothing goes out after the report.
    EXPECT_LT(trace.Of(TraceKind::ToDevice).back().timeMs, opened[0] + 1) << trace.Dump();
}

// An image the upgrade could not carry whole is refused when opened, with the reason in the
// Messages box; the image taken before stays, and Upgrade sends that one.
TEST_F(FirmwarePageTest, AnImageTheUpgradeCannotCarryWholeIsRefusedAtOpen) {
    Bytes dataInSkippedRange = CountingPart1(70000);
    dataInSkippedRange[61696 + 7] = 0x00;
    const struct {
        const char* name;
        Bytes main;
        const char* reason;
    } cases[] = {
        {"data in a bank's skipped range", dataInSkippedRange, "part 1 data byte 61703 is not the padding 0xFF"},
        {"the last block a skipped one", CountingPart1(241 * 256), "part 1's last block (241) is one of the blocks 241..255"},
        {"a part of one block", Counting(100), "part 1 holds 100 data bytes, one block"},
    };
    ShowOnSerial();
    const Bytes kept = Counting(600, 3);
    OpenImage({{kept, {}, {}, {}}}, "kept.fw");
    const std::string keptPath = page->ItemText(kFilePath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        page->SetItemText(kMessages, "");
        OpenImage({{c.main, {}, {}, {}}}, "refused.fw");
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), std::vector<std::string>{"The upgrade cannot carry this firmware file whole!"});
        EXPECT_TRUE(Messages().starts_with(std::string("Firmware file refused: ") + c.reason)) << Messages();
        EXPECT_TRUE(page->FileRefusal().starts_with(c.reason)) << page->FileRefusal();
        EXPECT_EQ(page->ItemText(kFilePath), keptPath);
        EXPECT_EQ(page->Image().Length(), kept.size() + 2);
    }
}

// After a rebooted part the next section is no marker the upgrade knows: the button, which
// that part disabled, comes back.
TEST_F(FirmwarePageTest, AnUnknownSectionAfterARebootedPart) {
    ShowOnSerial();
    Bytes plain = PlainLayout({{{}, Counting(300), {}, {}}});
    const Bytes tail{0xA3, 0x5B, 0x01};  // found by the scan, but not a marker of the table
    plain.insert(plain.end(), tail.begin(), tail.end());
    OpenPlain(plain);
    Upgrade();
    loop.RunFor(40000);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Upgrade failed!"});
    EXPECT_EQ(page->upgradeRunning, 0);
    EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
}

// The starts of parts 3 and 4 have no reply the page waits for by name; a start that is not
// followed through ends in a time-out rather than holding the page for ever.
TEST_F(FirmwarePageTest, APart3Or4StartThatGoesNowhereEndsInATimeOut) {
    struct Case {
        const char* name;
        Bytes plain;
    };
    const Case cases[] = {
        {"part 4 first", PlainLayout({{{}, {}, {}, Counting(20)}})},
        {"part 3 unanswered", PlainLayout({{{}, {}, Counting(20), {}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        device = sim::MatrixDevice{};
        ShowOnSerial();
        if (c.plain[0] == 0xA3) device.Faults().silentFor = {kFirmwarePart2};
        OpenPlain(c.plain);
        Upgrade();
        loop.RunFor(10000);
        EXPECT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{SentFrames()[0].timeMs + 8000});
        EXPECT_EQ(Messages(), "");
        EXPECT_EQ(page->upgradeRunning, 0);
        EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
    }
}

TEST_F(FirmwarePageTest, UpgradeWithoutALinkStartsNothing) {
    struct Case {
        const char* name;
        bool tcp;
        const char* notice;
    };
    for (const Case& c : {Case{"serial", false, "Open COM failed!"}, Case{"TCP", true, "Connect to Matrix failed!"}}) {
        SCOPED_TRACE(c.name);
        page.reset();
        state.linkMode = c.tcp ? LinkMode::Tcp : LinkMode::Serial;
        OpenPage();  // never shown: no port opened, no connection made
        OpenImage({{Counting(300), {}, {}, {}}});
        Upgrade();
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice});
        EXPECT_TRUE(trace.Of(TraceKind::ToDevice).empty());
        EXPECT_EQ(page->upgradeRunning, 0);
        EXPECT_EQ(page->upgradeRequested, 1);
        EXPECT_EQ(page->deviceInfoMode, 0);
    }
}

}  // namespace
}  // namespace mc::test
