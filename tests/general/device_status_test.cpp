// The Status sequence over serial: order of the queries, the lines and their colours,
// retries and time-outs, the signed-sum rule, the standby report.

#include "general_fixture.h"
#include "general/status_table.h"

namespace mc::test {
namespace {

// The third byte is the port. 01 04 asks for an input and 01 05 for an output, so each port's
// input is followed by its output before the next port is asked.
const std::vector<std::string> kFourByFourQueries = {
    "01 04 01 00 00", "01 05 01 00 00", "01 04 02 00 00", "01 05 02 00 00",
    "01 04 03 00 00", "01 05 03 00 00", "01 04 04 00 00", "01 05 04 00 00",
};

TEST_F(GeneralPageTest, SerialStatusAsksEveryPortInTurnAndFillsItsLine) {
    // The device counts outputs from 0 and the page's lines from 1, so index 1 here is port 2 in
    // the loop below.
    device.State().outputConnected[1] = false;  // no display on output B
    ConnectSerial();
    trace.Clear();
    const std::int64_t clickedAt = loop.NowMs();

    page->Click(kStatus);  // returns once the wait box has closed

    EXPECT_EQ(SentCommands(), kFourByFourQueries) << trace.Dump();
    // Over serial the wait box opens with the click, but the first query follows only 200 ms
    // later.
    EXPECT_EQ(SentFrames().front().timeMs, clickedAt + 200);
    for (int port = 1; port <= 4; ++port) {
        const bool outB = port == 2;
        EXPECT_EQ(Line(false, port), "HDMI IN" + std::to_string(port) + ": Connect");
        EXPECT_EQ(Line(true, port), std::string("HDMI OUT") + char('A' + port - 1) +
                                        (outB ? ": Disconnect" : ": Connect"));
        // The output lines have consecutive control ids, so port 2 is found one id after the first
        // line.
        const Control& line = page->Item(kFirstOutputLine + port - 1);
        EXPECT_EQ(line.textColor, outB ? kDisconnectedText : kConnectedText);
        EXPECT_EQ(line.backColor, kStatusBack);
        EXPECT_EQ(page->PortConnected(true, port), !outB);
    }
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Getting status . . ."), std::vector<std::int64_t>{clickedAt});
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    // The page must report itself idle exactly once. A second report, or one with another value,
    // would mislead whoever follows its busy state.
    ASSERT_EQ(trace.Of(TraceKind::PageBusy).size(), 1u);
    EXPECT_EQ(trace.Of(TraceKind::PageBusy)[0].value, 0);
    EXPECT_TRUE(Notices().empty());
    for (int id = 1; id <= 79; ++id) EXPECT_FALSE(page->TimerArmed(id)) << "timer " << id;
}

TEST_F(GeneralPageTest, SerialStatusOpensThePortItselfWhenNeeded) {
    struct Case {
        const char* name;
        bool deviceAttached;
        bool connectedBefore;  // and the page shown again since
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"no port", false, false, {"Open COM failed!"}},
        {"not connected", true, false, {}},
        {"page shown again", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An attached port stays attached for the cases that follow, so the case without a port
        // has to come first.
        if (c.deviceAttached) ports.Attach(kDevicePortNumber, device);
        // Puts back the default state before the page opens, so that an open port or a set flag
        // from the case before cannot count as this case's link.
        state = AppState{};
        OpenPage();
        if (c.connectedBefore) {
            page->Click(kSerialConnect);
            loop.RunFor(100);
            // Marks the page as shown again although its port was connected before. Status must
            // then connect anew, which is seen from the second beep query, and clear the flag.
            state.generalReentered = 1;
        }
        trace.Clear();

        page->Click(kStatus);

        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(state.generalReentered, 0);
        std::vector<std::string> expected;
        if (c.deviceAttached) {
            expected = {"01 0B 00 00 00"};  // the connect's beep query
            expected.insert(expected.end(), kFourByFourQueries.begin(), kFourByFourQueries.end());
        }
        EXPECT_EQ(SentCommands(), expected);
        // The wait box belongs to a sequence that really runs: if the port cannot be opened, only
        // the notice appears.
        EXPECT_EQ(Times(TraceKind::WaitOpened).size(), c.deviceAttached ? 1u : 0u);
    }
}

TEST_F(GeneralPageTest, SilentOutputIsAskedTwiceThenTimesOutKeepingEarlierLines) {
    device.Faults().silentAfterFrames = 6;  // beep query, inputs 1-3, outputs A-B
    ConnectSerial();
    trace.Clear();

    page->Click(kStatus);

    // Six frames are answered, so the seventh, the query for output C, is the first to meet
    // silence.
    const std::vector<std::int64_t> outC = SentTimes("01 05 03 00 00");
    ASSERT_EQ(outC.size(), 2u) << trace.Dump();
    EXPECT_EQ(outC[1] - outC[0], 5000);
    EXPECT_EQ(SentCommands().back(), "01 05 03 00 00");
    // The query goes out at 0, again at 5000, and is given up at 10000 ms. The wait box makes way
    // for the notice at that moment, and the notice stays for 1000 ms.
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{outC[0] + 10000});
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{outC[0] + 10000});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{outC[0] + 11000});
    // The page reports itself idle once the notice has gone.
    EXPECT_EQ(Times(TraceKind::PageBusy), std::vector<std::int64_t>{outC[0] + 11000});
    EXPECT_EQ(page->StatusRunning(), 0);

    for (int port = 1; port <= 3; ++port) EXPECT_EQ(Line(false, port), "HDMI IN" + std::to_string(port) + ": Connect");
    EXPECT_EQ(Line(true, 1), "HDMI OUTA: Connect");
    EXPECT_EQ(Line(true, 2), "HDMI OUTB: Connect");
    EXPECT_EQ(Line(true, 3), "");
    // Input 4 comes after output C in the order of queries and was never asked, so its line stays
    // empty, not "Disconnect".
    EXPECT_EQ(Line(false, 4), "");
}

// A "Please wait..." notice (another page's) open at the give-up is closed in place of
// reporting "Time out!", and the page still reports itself idle.
TEST_F(GeneralPageTest, GiveUpUnderPleaseWaitClosesThatNoticeInsteadOfTimingOut) {
    device.Faults().silentAfterFrames = 6;  // beep query, inputs 1-3, outputs A-B
    ConnectSerial();
    trace.Clear();
    // 9000 ms falls after the retry and before the give-up, as output C is first asked more than
    // 200 ms after the click and given up 10000 ms after that.
    loop.Schedule(loop.NowMs() + 9000, [&] { boxes.ShowNotice("Please wait..."); });

    page->Click(kStatus);

    const std::vector<std::int64_t> outC = SentTimes("01 05 03 00 00");
    ASSERT_EQ(outC.size(), 2u) << trace.Dump();
    const std::int64_t giveUp = outC[0] + 10000;
    EXPECT_EQ(Notices(), std::vector<std::string>{"Please wait..."});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{giveUp});
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{giveUp});
    // With no "Time out!" notice to wait for, the idle report comes at the give-up itself and not
    // 1000 ms later.
    EXPECT_EQ(Times(TraceKind::PageBusy), std::vector<std::int64_t>{giveUp});
    EXPECT_EQ(page->StatusRunning(), 0);
}

// The identity queries retry and give up like the port queries, without a busy report.
TEST_F(GeneralPageTest, SilentSizeQueryIsAskedTwiceThenTimesOut) {
    // Silences one command only, whatever its place in the order, so the connect's beep query is
    // still answered.
    device.Faults().silentFor = {{0x01, 0x02}};
    ConnectSerial();
    trace.Clear();
    const std::int64_t typeAt = loop.NowMs();

    Receive(BuildFrame({0x01, 0x01}, {.p1 = 0x01}));
    // Covers the whole course: 5000 ms to the retry, 5000 to the give-up and 1000 for the notice
    // make 11000.
    loop.RunFor(12000);

    EXPECT_EQ(SentTimes("01 02 00 00 00"), (std::vector<std::int64_t>{typeAt, typeAt + 5000}));
    // The field shows the type as soon as it is known. The size would be added from the reply that
    // never comes, so the name stands without it.
    EXPECT_EQ(page->ItemText(kDeviceField), "HDMI MATRIX");
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{typeAt + 10000});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{typeAt + 11000});
    EXPECT_TRUE(Times(TraceKind::PageBusy).empty());
    EXPECT_EQ(SentCommands().size(), 2u);
}

TEST_F(GeneralPageTest, WaitBoxAnimatesWhileTheSequenceRuns) {
    // With the input queries unanswered the sequence hangs at its first step and keeps the wait
    // box open long enough to animate.
    device.Faults().silentFor = {{0x01, 0x04}};
    ConnectSerial();
    // The phase is kept in the application state and carries over from one box to the next, so it
    // is set here to make the first text predictable.
    state.waitAnimPhase = 0;
    trace.Clear();
    loop.Schedule(loop.NowMs() + 2100, [&] { Receive(BuildFrame({0x88, 0x88})); });

    page->Click(kStatus);

    std::vector<std::string> frames;
    for (const TraceEvent& e : trace.Of(TraceKind::WaitText)) frames.push_back(e.text);
    // Three texts take turns and the fourth frame starts over. Spaces pad them to the same length,
    // so the words do not shift as the dots change.
    EXPECT_EQ(frames, (std::vector<std::string>{"Getting status .    ", "Getting status . .  ", "Getting status . . .",
                                                "Getting status .    "}));
}

// Status replies count only when their bytes, taken as signed values, sum to exactly 0.
TEST_F(GeneralPageTest, SerialStatusReplyNeedsSignedSumZero) {
    device.Faults().silentFor = {command::kInputConnection};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"signed sum 0", {0xA5, 0x5B, 0x01, 0x04, 0x01, 0x00, 0xFF, 0, 0, 0, 0, 0, 0xFB}, true},
        {"sum 0 modulo 256, signed 256", {0xA5, 0x5B, 0x01, 0x04, 0x01, 0x00, 0x00, 0x7F, 0x7F, 0, 0, 0, 0xFC}, false},
        {"checksum one off", {0xA5, 0x5B, 0x01, 0x04, 0x01, 0x00, 0xFF, 0, 0, 0, 0, 0, 0xFC}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectSerial();
        bool outputAsked = false;
        loop.Schedule(loop.NowMs() + 1000, [&] {
            Receive(c.bytes);
            // An accepted input-1 reply asks for output A next.
            outputAsked = page->TimerArmed(9);
        });
        page->Click(kStatus);
        EXPECT_EQ(Line(false, 1), c.accepted ? "HDMI IN1: Disconnect" : "");
        EXPECT_EQ(outputAsked, c.accepted);
    }
}

TEST_F(GeneralPageTest, StandbyReportStopsTheSequenceAtOnce) {
    // Input 1 gets its normal reply, then the query for output A is answered with the standby
    // report, so the sequence is stopped in its middle.
    device.Faults().standbyFor = {{0x01, 0x05}};
    ConnectSerial();
    trace.Clear();

    page->Click(kStatus);
    // Twice the 10000 ms that a retry and a give-up would need. No repeated query and no "Time
    // out!" may turn up in that time.
    loop.RunFor(20000);

    EXPECT_EQ(SentCommands(), (std::vector<std::string>{"01 04 01 00 00", "01 05 01 00 00"})) << trace.Dump();
    EXPECT_EQ(Notices(), std::vector<std::string>{"Matrix is in standby mode!"});
    const std::int64_t shown = Times(TraceKind::NoticeOpened)[0];
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{shown});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{shown + 2500});
    EXPECT_EQ(Line(false, 1), "HDMI IN1: Connect");
    EXPECT_EQ(Line(true, 1), "");
    for (int id = 1; id <= 79; ++id) EXPECT_FALSE(page->TimerArmed(id)) << "timer " << id;
}

// A "Please wait..." notice that is open when the sequence ends is closed, and so is the
// wait box underneath it, which nothing else would close.
TEST_F(GeneralPageTest, EndOfSequenceClosesWaitBoxUnderPleaseWait) {
    // The latency stretches the eight queries to 800 ms or more, so the notice scheduled for 300
    // ms opens while the sequence is still running.
    device.Faults().replyLatencyMs = 100;
    ConnectSerial();
    trace.Clear();
    loop.Schedule(loop.NowMs() + 300, [&] { boxes.ShowNotice("Please wait..."); });

    page->Click(kStatus);

    EXPECT_EQ(SentCommands(), kFourByFourQueries);
    EXPECT_EQ(Times(TraceKind::NoticeClosed).size(), 1u);
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    EXPECT_EQ(state.waitShown, 0);
    EXPECT_FALSE(page->TimerArmed(kStatusAnimTimer));
}

TEST_F(GeneralPageTest, TcpStatusConnectsFirstAsksIrStateThenRunsTheSequence) {
    ChooseTcp();
    const std::int64_t clickedAt = loop.NowMs();
    page->Click(kStatus);
    EXPECT_TRUE(Times(TraceKind::WaitOpened).empty());  // nothing before the connect check
    loop.RunFor(3000);

    // The reply to the IR query, 01 0A, leads to the beep query, 01 0B. Both come before the first
    // port query.
    std::vector<std::string> expected = {"01 0A 00 00 00", "01 0B 00 00 00"};
    expected.insert(expected.end(), kFourByFourQueries.begin(), kFourByFourQueries.end());
    EXPECT_EQ(SentCommands(), expected) << trace.Dump();
    EXPECT_EQ(SentTimes("01 0A 00 00 00"), std::vector<std::int64_t>{clickedAt + 100});
    // The link is confirmed at 100 ms, and from there the same 200 ms as over serial pass before
    // the first port is asked.
    EXPECT_EQ(SentTimes("01 04 01 00 00"), std::vector<std::int64_t>{clickedAt + 300});
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Getting status . . ."), std::vector<std::int64_t>{clickedAt + 100});
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    EXPECT_EQ(state.tcpLinkUp, 1);
    EXPECT_EQ(page->ItemText(kTcpConnect), "Disconnect");
    EXPECT_TRUE(page->IsChecked(kIrCheck));
    EXPECT_EQ(Line(true, 4), "HDMI OUTD: Connect");
}

// The device drops the connection after answering the IR query, before the first port
// query is due: the sequence ends with the wait box closed instead of leaving it open with
// nothing left to close it.
TEST_F(GeneralPageTest, TcpStatusWhoseConnectionDropsBeforeTheFirstQueryEnds) {
    // The one frame allowed is the IR query. Its answer still arrives, so the page has opened its
    // wait box by the time the connection goes away.
    device.Faults().dropTcpAfterFrames = 1;
    ChooseTcp();
    const std::int64_t clickedAt = loop.NowMs();
    page->Click(kStatus);
    loop.RunFor(3000);

    // The IR state reply still asks for the beep state; no port is asked.
    EXPECT_EQ(SentCommands(), (std::vector<std::string>{"01 0A 00 00 00", "01 0B 00 00 00"})) << trace.Dump();
    EXPECT_EQ(Times(TraceKind::WaitOpened), std::vector<std::int64_t>{clickedAt + 100});
    // 300 ms is when the first port query would have gone out. The lost link is noticed there: the
    // wait box closes and the notice runs until 1300 ms.
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{clickedAt + 300});
    EXPECT_EQ(Notices(), std::vector<std::string>{"Connect to Matrix failed!"});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{clickedAt + 1300});
    ASSERT_EQ(trace.Of(TraceKind::PageBusy).size(), 1u);
    EXPECT_EQ(trace.Of(TraceKind::PageBusy)[0].value, 0);
    EXPECT_EQ(page->StatusRunning(), 0);
    EXPECT_FALSE(page->TimerArmed(kStatusAnimTimer));
}

TEST_F(GeneralPageTest, TcpPortRepliesAreIgnoredUntilStatusAsks) {
    ChooseTcp();
    page->Click(kTcpConnect);
    loop.RunFor(200);
    ASSERT_EQ(state.tcpStatusIgnored, 1);
    trace.Clear();

    // Written straight to the socket, past the page, so the device answers a port query the page
    // never made.
    state.tcpSocket->Send(BuildFrame({0x01, 0x04}, {.p1 = 0x01}));  // the device answers it
    loop.RunFor(100);
    // Shows that the reply did come in, so the empty line below means the page ignored it and not
    // that it was lost.
    EXPECT_EQ(trace.Of(TraceKind::FromDevice).size(), 1u);
    EXPECT_EQ(Line(false, 1), "");
    // The one command listed is the test's own. Had the page taken the reply as part of a
    // sequence, it would have asked for output A next.
    EXPECT_EQ(SentCommands(), std::vector<std::string>{"01 04 01 00 00"});  // nothing asked next

    page->Click(kStatus);
    // On a link that is already up the click returns only after the sequence has ended, so the
    // last output's line can be read without running the loop.
    EXPECT_EQ(Line(true, 4), "HDMI OUTD: Connect");
}

TEST_F(GeneralPageTest, DeviceTypeReplyReadsSizeAndVersionThenRunsTheSequence) {
    ConnectSerial();
    trace.Clear();

    // The type reply alone sets off a chain: the page asks for the size, then the version, then
    // every port. The 02 selects the HDBT name, where 01 gives HDMI.
    Receive(BuildFrame({0x01, 0x01}, {.p1 = 0x02}));
    loop.RunFor(1000);

    // Put together from two replies: the name comes from the type reply and 4X4 from the size
    // reply after it.
    EXPECT_EQ(page->ItemText(kDeviceField), "HDBT MATRIX 4X4");
    EXPECT_EQ(page->ItemText(kVersionField), "1.2");
    std::vector<std::string> expected = {"01 02 00 00 00", "01 03 00 00 00"};
    expected.insert(expected.end(), kFourByFourQueries.begin(), kFourByFourQueries.end());
    EXPECT_EQ(SentCommands(), expected);
}

// A device that answers each port query only after the page's retry went out, so that both
// answers come, or that sends every answer twice: each port is asked in turn, each line
// shows its port once and rightly, and the sequence ends once, without a time-out.
TEST_F(GeneralPageTest, StatusAnsweredLateOrTwiceShowsEachPortOnce) {
    using namespace command;
    struct Case {
        const char* name;
        bool late;
    };
    device.State().inputConnected = {true, false, true, true};
    device.State().outputConnected = {false, true, true, false};
    for (const bool tcp : {false, true})
        for (const Case& c : {Case{"answered after the retry", true}, Case{"answered twice", false}}) {
            SCOPED_TRACE(std::string(tcp ? "TCP, " : "serial, ") + c.name);
            page.reset();
            state = AppState{};
            state.activePage = kPageGeneral;
            device.Faults() = {};
            tcp ? ChooseTcp() : ConnectSerial();
            (c.late ? device.Faults().lateFor : device.Faults().doubledFor) = {kInputConnection, kOutputConnection};
            trace.Clear();

            page->Click(kStatus);  // on TCP the connect comes first, and the wait box behind it
            loop.RunFor(60000);

            std::vector<std::string> ports;
            for (const std::string& command : SentCommands())
                if (command.starts_with("01 04") || command.starts_with("01 05")) ports.push_back(command);
            std::vector<std::string> expected;
            for (const std::string& query : kFourByFourQueries)
                expected.insert(expected.end(), c.late ? 2 : 1, query);
            EXPECT_EQ(ports, expected) << trace.Dump();
            EXPECT_TRUE(Notices().empty());
            EXPECT_EQ(Line(false, 2), "HDMI IN2: Disconnect");
            EXPECT_EQ(Line(false, 4), "HDMI IN4: Connect");
            EXPECT_EQ(Line(true, 1), "HDMI OUTA: Disconnect");
            EXPECT_EQ(Line(true, 3), "HDMI OUTC: Connect");
            EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
            EXPECT_EQ(page->StatusRunning(), 0);
        }
}

}  // namespace
}  // namespace mc::test
