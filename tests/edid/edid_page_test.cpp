// Set and Copy against the simulated switcher, on both links: the frames in their order,
// the notices, the busy message, the device's refusals and a silent device.

#include "edid_fixture.h"

#include "app/page_show.h"
#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using Strings = std::vector<std::string>;

using EdidSetCopyTest = EdidPageTest;

// Setting all inputs takes one prepare frame (03 08 F0), one set frame (03 01) and a status query
// (01 0C) for each of the four inputs. Over TCP no Setting check (03 0B) goes first, unlike on
// serial.
TEST_F(EdidSetCopyTest, SetAllInputsOverTcpThenRefreshesTheFourInputs) {
    ShowOnTcp();
    trace.Clear();
    // Entry 5 goes out as 06, because the list counts from 0 and the set frame counts modes from
    // 1.
    Select(kModeList, 5);  // "1080p,HD Audio 7.1"
    // Entry 4, behind the four inputs, goes out as F0 and not as 05.
    Select(kSetInputList, 4);  // "All Inputs"
    Press(kSetButton);

    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 6u) << trace.Dump();
    // The last byte brings the sum of the frame to a multiple of 256: A5 + 5B is 100 hex, 03 + 08
    // + F0 is FB, and 05 makes that 100 hex again.
    EXPECT_EQ(HexText(sent[0].bytes), "A5 5B 03 08 F0 00 00 00 00 00 00 00 05");
    EXPECT_EQ(HexText(sent[1].bytes), "A5 5B 03 01 06 F0 00 00 00 00 00 00 06");
    EXPECT_EQ(HexText(sent[2].bytes), "A5 5B 01 0C 01 00 00 00 00 00 00 00 F2");
    EXPECT_EQ(SentCommands(), (Strings{"03 08 F0 00 00", "03 01 06 F0 00", "01 0C 01 00 00", "01 0C 02 00 00",
                                       "01 0C 03 00 00", "01 0C 04 00 00"}));
    EXPECT_EQ(Notices(), Strings{"Set successfully!"});
    // The refresh starts once the notice has closed.
    ASSERT_EQ(Times(TraceKind::NoticeClosed).size(), 1u);
    EXPECT_EQ(Times(TraceKind::NoticeClosed)[0] - Times(TraceKind::NoticeOpened)[0], 1500);
    // Both sides are whole lists, so this also shows that the first query is sent just once.
    EXPECT_EQ(SentTimes("01 0C 01 00 00"), Times(TraceKind::NoticeClosed));
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    for (int input = 1; input <= 4; ++input) EXPECT_EQ(page->StatusLine(input), "1080p,HD Audio 7.1");
    EXPECT_EQ(page->ItemText(kFirstStatusLine + 3), "1080p,HD Audio 7.1");
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Setting . . ."), std::vector<std::int64_t>{t0});
    EXPECT_FALSE(page->Busy());
}

// On serial the order is Setting check, output check, prepare, copy, then a status query for the
// one input copied to. Entry 1 means output B in one list and input 2 in the other, so both go out
// as 02.
TEST_F(EdidSetCopyTest, SerialCopyFromOutputBToInputTwo) {
    ShowOnSerial();
    trace.Clear();
    Select(kCopyOutputList, 1);
    Select(kCopyInputList, 1);
    Press(kCopyButton);

    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(HexText(sent[0].bytes), "A5 5B 03 0B 00 00 00 00 00 00 00 00 F2");
    EXPECT_EQ(SentCommands(),
              (Strings{"03 0B 00 00 00", "01 05 02 00 00", "03 08 F0 00 00", "03 04 02 00 02", "01 0C 02 00 00"}));
    EXPECT_EQ(Notices(), Strings{"Copy successfully!"});
    EXPECT_EQ(page->StatusLine(2), "Copy HDMI OUT B");
    EXPECT_TRUE(BusyValues().empty()) << "copying to one input does not tell the main window";
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Copying . . ."), std::vector<std::int64_t>{t0});
}

TEST_F(EdidSetCopyTest, CopyFromAnOutputWithoutDisplayStops) {
    // Index 2 is output C, which the output check names as 03.
    device.State().outputConnected[2] = false;
    ShowOnTcp();
    trace.Clear();
    Select(kCopyOutputList, 2);
    Press(kCopyButton);
    // The output check runs before the prepare frame, so a missing display ends the copy before
    // the device is asked to change anything.
    EXPECT_EQ(SentCommands(), Strings{"01 05 03 00 00"});
    EXPECT_EQ(Notices(), Strings{"HDMI OUT C is not connected!"});
    // The busy message has to go in the same millisecond as the notice appears, so that the two
    // never stand together.
    EXPECT_EQ(Times(TraceKind::WaitClosed), Times(TraceKind::NoticeOpened));
}

TEST_F(EdidSetCopyTest, DeviceSwitchNotAtSoftwareRefusesOnSerial) {
    device.State().edidSwitchLocked = true;
    ShowOnSerial();
    trace.Clear();
    // On serial the Setting check comes before a Set as well as a Copy, and a refusal ends the
    // operation before the prepare frame.
    Press(kSetButton);
    EXPECT_EQ(SentCommands(), Strings{"03 0B 00 00 00"});
    // Asserted first, because the next line takes element 0 of the opening times.
    ASSERT_EQ(Times(TraceKind::NoticeOpened, "Please set the EDID to [1111]!").size(), 1u);
    EXPECT_EQ(Times(TraceKind::NoticeClosed).at(0) - Times(TraceKind::NoticeOpened)[0], 2500);
    EXPECT_FALSE(page->Busy());
}

TEST_F(EdidSetCopyTest, DefaultEdidToOneInputShowsNoNotice) {
    device.State().edidCode[2] = 7;
    ShowOnTcp();
    trace.Clear();
    Select(kModeList, 15);
    Select(kSetInputList, 2);
    Press(kSetButton);
    // Entry 15 uses a command of its own, 03 0A with just the input number, instead of 03 01 with
    // a mode number. Entry 2 of the input list becomes 03, and that input alone is queried
    // afterwards.
    EXPECT_EQ(SentCommands(), (Strings{"03 08 F0 00 00", "03 0A 03 00 00", "01 0C 03 00 00"}));
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_EQ(page->StatusLine(3), "1080p,Stereo Audio 2.0");  // what the device reads back
}

// Prepare unanswered: sent again after 5 s, given up after 10 s; a second press meanwhile
// is refused.
TEST_F(EdidSetCopyTest, UnansweredPrepareIsRepeatedThenTimesOut) {
    device.Faults().silentFor.insert(command::kEdidPrepare);
    ShowOnTcp();
    trace.Clear();
    // Scheduled before Press, because Press itself runs the loop for the 13 s in which the second
    // click has to fall.
    loop.Schedule(loop.NowMs() + 1000, [this] { page->Click(kCopyButton); });
    Press(kSetButton, 13000);
    // The 10 s limit covers both attempts together; nothing is sent a third time when it expires.
    EXPECT_EQ(SentTimes("03 08 F0 00 00"), (std::vector<std::int64_t>{t0, t0 + 5000}));
    EXPECT_EQ(SentCommands().size(), 2u) << "the second press sends nothing";
    EXPECT_EQ(Notices(), (Strings{"Please wait...", "Time out!"}));
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Please wait..."), std::vector<std::int64_t>{t0 + 1000});
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{t0 + 10000});
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{t0 + 10000});
    // The single 0 comes from the operation that timed out; the refused press adds no value.
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_FALSE(page->Busy());
}

// The Setting check and the output check end with failure handling A: "Time out!", and the
// output check, having no repetition, after 5 s.
TEST_F(EdidSetCopyTest, UnansweredChecksTimeOut) {
    struct Case {
        const char* name;
        CommandKey silent;
        bool serial;
        // Offsets from the press, turned into absolute times by adding t0 in the loop.
        std::vector<std::int64_t> sentAt;
        std::int64_t timeOutAt;
    };
    // The Setting check needs the serial link, since it is not sent over TCP. It is repeated once
    // at 5 s and given up at 10 s.
    const Case cases[] = {
        {"setting check", command::kEdidSettingCheck, true, {0, 5000}, 10000},
        {"output check", command::kOutputConnection, false, {0}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning replaces the whole set, so the command silenced in the previous case is
        // answered again.
        device.Faults().silentFor = {c.silent};
        if (c.serial) ShowOnSerial();
        else ShowOnTcp();
        trace.Clear();
        Press(kCopyButton, 12000);
        std::vector<std::int64_t> sentAt;
        for (std::int64_t t : c.sentAt) sentAt.push_back(t0 + t);
        EXPECT_EQ(SentTimes(c.serial ? "03 0B 00 00 00" : "01 05 01 00 00"), sentAt);
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{t0 + c.timeOutAt});
        // A failure in either check comes before the prepare frame, and the main window is told
        // nothing; after an unanswered prepare it is told 0.
        EXPECT_TRUE(BusyValues().empty());
        page.reset();
    }
}

TEST_F(EdidSetCopyTest, StandbyStopsTheOperation) {
    ShowOnTcp();
    // Set only after the page is shown, so that the standby report meets the operation and not the
    // first refresh.
    device.State().standby = true;
    trace.Clear();
    // 8 s runs past the 5 s mark at which an unanswered prepare would be sent again.
    Press(kSetButton, 8000);
    EXPECT_EQ(SentCommands(), Strings{"03 08 F0 00 00"}) << "no repetition after the standby report";
    EXPECT_EQ(Notices(), Strings{"Matrix is in standby mode!"});
    ASSERT_EQ(Times(TraceKind::NoticeClosed).size(), 1u);
    EXPECT_EQ(Times(TraceKind::NoticeClosed)[0] - Times(TraceKind::NoticeOpened)[0], 2500);
    EXPECT_FALSE(page->Busy());
}

TEST_F(EdidSetCopyTest, LinkNotReadySendsNothing) {
    OpenPage();
    Press(kSetButton);
    EXPECT_EQ(Notices(), Strings{"Open COM failed!"});
    state.linkMode = LinkMode::Tcp;
    // Clears the serial notice, so that the next check sees the TCP one alone.
    trace.Clear();
    Press(kCopyButton);
    EXPECT_EQ(Notices(), Strings{"Connect to Matrix failed!"});
    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(EdidSetCopyTest, StatusNamesOfTheCodes) {
    // Codes and mode list entries agree at 12 but part at 15: as a code it means a copy of output
    // A, while entry 15 of the list asks for the default EDID.
    device.State().edidCode = {12, 16, 19, 15, 3, 3, 3, 3};
    ShowOnSerial();
    EXPECT_EQ(page->StatusLine(1), "DVI 1024X768");
    EXPECT_EQ(page->StatusLine(2), "Copy HDMI OUT B");
    EXPECT_EQ(page->StatusLine(3), "User define");
    EXPECT_EQ(page->StatusLine(4), "Copy HDMI OUT A");
    EXPECT_EQ(page->StatusLine(5), "") << "the refresh ends with input 4";
}

TEST_F(EdidSetCopyTest, TcpRepliesBeforeThePageIsResumedAreIgnored) {
    ShowOnTcp();
    page->PrepareShow();
    device.State().edidCode[0] = 5;
    page->ConnectTcp();
    loop.RunFor(50);
    EXPECT_TRUE(page->replySuppressed);
    page->ResumeLink();
    loop.RunFor(100);
    EXPECT_EQ(page->StatusLine(1), "1080p,HD Audio 7.1");
}

TEST_F(EdidSetCopyTest, ModeListAndInputListsHoldTheProductsEntries) {
    OpenPage();
    EXPECT_EQ(page->ListCount(kModeList), 16);
    EXPECT_EQ(page->ListCount(kSetInputList), 5);
    EXPECT_EQ(page->ListCount(kCopyOutputList), 4);
    page->ListSelect(kModeList, 12);
    // The list text ends in a blank which the status line for the same mode does not have.
    EXPECT_EQ(page->ListText(kModeList), "DVI 1024X768 ");
    page->ListSelect(kDownloadInputList, 4);
    EXPECT_EQ(page->ListText(kDownloadInputList), "All Inputs");
    page->ListSelect(kCopyOutputList, 3);
    EXPECT_EQ(page->ListText(kCopyOutputList), "HDMI OUT D");
}

// The operator is quicker than the page's first status refresh, 150 ms after the tab is
// chosen: the operation runs to its end, and nothing is left open.
TEST_F(EdidSetCopyTest, AnOperationStartedBeforeTheFirstRefreshEndsAsUsual) {
    struct Case {
        const char* name;
        bool tcp;
        int button;
        const char* notice;
    };
    // The click below captures c by reference; that holds because it runs inside this iteration's
    // RunFor.
    for (const Case& c : {Case{"Set over TCP", true, kSetButton, "Set successfully!"},
                          Case{"Set over serial", false, kSetButton, "Set successfully!"},
                          Case{"Copy over TCP", true, kCopyButton, "Copy successfully!"},
                          Case{"Copy over serial", false, kCopyButton, "Copy successfully!"}}) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        page.reset();
        if (c.tcp) {
            state.linkMode = LinkMode::Tcp;
            state.deviceIp = kDeviceIp;
            state.tcpLinkUp = 1;
        } else {
            state.linkMode = LinkMode::Serial;
            ports.Attach(kDeviceCom, device);
            state.comPort = kDeviceCom;
            state.comOpen = 1;
        }
        OpenPage();
        // The steps of showing the page are taken by hand here, so that the click can be placed
        // between them and ResumeLink.
        ShowPageSteps(*page, state);
        Select(kSetInputList, 4);  // "All Inputs"
        Select(kCopyInputList, 4);
        // The click falls one millisecond before the link is resumed, so the refresh starts while
        // the operation is already under way.
        loop.Schedule(loop.NowMs() + 149, [this, &c] { page->Click(c.button); });
        loop.Schedule(loop.NowMs() + kResumeDelayMs, [this] { page->ResumeLink(); });
        // Longer than the 10 s limit, so a reply lost to the refresh would show up as a time-out
        // notice below.
        loop.RunFor(12000);

        EXPECT_EQ(Notices(), Strings{c.notice}) << trace.Dump();
        EXPECT_FALSE(page->Busy());
        EXPECT_EQ(state.waitShown, 0);
        EXPECT_EQ(loop.StuckModals(), 0);
    }
}

}  // namespace
}  // namespace mc::test
