// Which replies the page's decoders take: TCP replies only while the General page is the
// active one, port replies only for ports 1-8; and the port replies that steer the status
// sequence out of its plain order (input 4, inputs 5-8 and outputs E-H).

#include "general_fixture.h"
#include "general/status_table.h"

namespace mc::test {
namespace {

using namespace mc::command;

// A TCP reply for the General page while another page is active is read off the socket
// and dropped: the page neither shows nor logs it, and its query runs out. Once the page
// is active again, the next reply is the one decoded, not one left behind.
TEST_F(GeneralPageTest, TcpRepliesAreDecodedOnlyWhileTheGeneralPageIsActive) {
    struct Case {
        const char* name;
        std::uint8_t activePage;
        std::vector<Sent> sent;  // relative to the click
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"General active", kPageGeneral, {}, {}},
        {"Matrix active",
         kPageMatrix,
         {{100, "01 0A 00 00 00"}, {300, "01 04 01 00 00"}, {5300, "01 04 01 00 00"}},
         {"Time out!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = AppState{};
        state.activePage = c.activePage;
        ChooseTcp();
        trace.Clear();
        const std::int64_t clickedAt = loop.NowMs();

        page->Click(kStatus);
        loop.RunFor(12000);

        if (c.activePage == kPageGeneral) {
            EXPECT_EQ(SentCommands().size(), 10u) << trace.Dump();  // IR and beep state, 8 ports
            EXPECT_TRUE(page->IsChecked(kIrCheck));
            EXPECT_EQ(Line(true, 4), "HDMI OUTD: Connect");
            EXPECT_FALSE(page->ItemText(kReceivedLog).empty());
        } else {
            std::vector<Sent> sent;
            for (const Sent& s : SentFrames()) sent.push_back({s.timeMs - clickedAt, s.command});
            ASSERT_EQ(sent.size(), c.sent.size()) << trace.Dump();
            for (std::size_t i = 0; i < sent.size(); ++i) {
                EXPECT_EQ(sent[i].timeMs, c.sent[i].timeMs) << i;
                EXPECT_EQ(sent[i].command, c.sent[i].command) << i;
            }
            EXPECT_EQ(trace.Of(TraceKind::FromDevice).size(), 3u);  // the device did answer
            EXPECT_FALSE(page->IsChecked(kIrCheck));
            for (int port = 1; port <= 8; ++port) {
                EXPECT_EQ(Line(false, port), "");
                EXPECT_EQ(Line(true, port), "");
            }
            EXPECT_EQ(page->ItemText(kReceivedLog), "");
        }
        EXPECT_EQ(Notices(), c.notices);

        state.activePage = kPageGeneral;
        page->SetItemText(kReceivedLog, "");
        state.tcpSocket->Send(BuildFrame(kBeepState));
        loop.RunFor(100);
        EXPECT_TRUE(page->IsChecked(kBeepCheck));
        const std::string log = page->ItemText(kReceivedLog);
        EXPECT_EQ(log.substr(0, 12), "A5 5B 01 0B ");
        EXPECT_EQ(log.size(), 13 * 3 + 2u);  // that one frame
    }
}

// A port reply names its port in byte 4; one outside 1-8 is dropped like an unanswered
// reply: no line changes and the running input-1 query retries, then times out.
TEST_F(GeneralPageTest, PortReplyForAPortOutsideOneToEightIsIgnored) {
    struct Case {
        const char* name;
        CommandKey reply;
        std::uint8_t port;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"input 1", kInputConnection, 1, true},   {"input 0", kInputConnection, 0, false},
        {"input 9", kInputConnection, 9, false},  {"input FF", kInputConnection, 0xFF, false},
        {"output 0", kOutputConnection, 0, false}, {"output 9", kOutputConnection, 9, false},
        {"output FF", kOutputConnection, 0xFF, false},
    };
    device.Faults().silentFor = {kInputConnection};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = AppState{};
        ConnectSerial();
        trace.Clear();
        const std::int64_t clickedAt = loop.NowMs();
        loop.Schedule(clickedAt + 2100, [&] { Receive(BuildFrame(c.reply, {.p1 = c.port})); });

        page->Click(kStatus);

        if (c.accepted) {
            EXPECT_EQ(SentTimes("01 04 01 00 00"), std::vector<std::int64_t>{clickedAt + 200}) << trace.Dump();
            EXPECT_EQ(Line(false, 1), "HDMI IN1: Connect");
            EXPECT_EQ(SentTimes("01 05 01 00 00"), std::vector<std::int64_t>{clickedAt + 2100});
            continue;
        }
        EXPECT_EQ(SentCommands(), (std::vector<std::string>{"01 04 01 00 00", "01 04 01 00 00"})) << trace.Dump();
        EXPECT_EQ(SentTimes("01 04 01 00 00"), (std::vector<std::int64_t>{clickedAt + 200, clickedAt + 5200}));
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{clickedAt + 10200});
        for (int port = 1; port <= 8; ++port) {
            EXPECT_EQ(Line(false, port), "");
            EXPECT_EQ(Line(true, port), "");
        }
    }
}

// The device stops answering at output C. An input-4 reply that comes meanwhile stops the
// output-C query with its own: output C is not asked again, and output D, asked next,
// is the query that runs out.
TEST_F(GeneralPageTest, InputFourReplyAlsoStopsTheOutputCQuery) {
    device.Faults().silentAfterFrames = 6;  // beep query, inputs 1-3, outputs A-B
    ConnectSerial();
    trace.Clear();
    const std::int64_t clickedAt = loop.NowMs();
    const std::int64_t inputFourAt = clickedAt + 2000;
    loop.Schedule(inputFourAt, [&] { Receive(BuildFrame(kInputConnection, {.p1 = 4})); });

    page->Click(kStatus);

    EXPECT_EQ(SentTimes("01 05 03 00 00").size(), 1u) << trace.Dump();
    EXPECT_LT(SentTimes("01 05 03 00 00")[0], inputFourAt);
    EXPECT_EQ(SentTimes("01 05 04 00 00"), (std::vector<std::int64_t>{inputFourAt, inputFourAt + 5000}));
    EXPECT_EQ(SentCommands().back(), "01 05 04 00 00");
    EXPECT_EQ(Line(false, 4), "HDMI IN4: Connect");
    EXPECT_EQ(Line(true, 3), "");
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{inputFourAt + 10000});
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{inputFourAt + 10000});
}

// Replies for the ports of an 8x8 device run on from input 5 through output H, each asking
// for the next port, and the output-H reply ends the sequence as the output-D one does.
TEST_F(GeneralPageTest, EightByEightRepliesRunFromInputFiveToOutputHThenEnd) {
    device.Faults().silentAfterFrames = 1;  // only the connect's beep query is answered
    ConnectSerial();
    trace.Clear();
    const std::int64_t clickedAt = loop.NowMs();
    // 5..8 alternating input and output, 100 ms apart, the first while input 1 is asked.
    std::vector<CommandFrame> replies;
    for (int port = 5; port <= 8; ++port) {
        replies.push_back(BuildFrame(kInputConnection, {.p1 = static_cast<std::uint8_t>(port), .p3 = static_cast<std::uint8_t>(port == 6 ? 0xFF : 0)}));
        replies.push_back(BuildFrame(kOutputConnection, {.p1 = static_cast<std::uint8_t>(port)}));
    }
    for (std::size_t i = 0; i < replies.size(); ++i)
        loop.Schedule(clickedAt + 1000 + 100 * static_cast<std::int64_t>(i), [&, i] { Receive(replies[i]); });

    page->Click(kStatus);  // returns once the wait box has closed

    const std::vector<std::string> asked = {"01 04 01 00 00", "01 05 05 00 00", "01 04 06 00 00", "01 05 06 00 00",
                                            "01 04 07 00 00", "01 05 07 00 00", "01 04 08 00 00", "01 05 08 00 00"};
    EXPECT_EQ(SentCommands(), asked) << trace.Dump();
    EXPECT_EQ(SentTimes("01 05 05 00 00"), std::vector<std::int64_t>{clickedAt + 1000});
    EXPECT_EQ(SentTimes("01 05 08 00 00"), std::vector<std::int64_t>{clickedAt + 1600});
    const std::int64_t endAt = clickedAt + 1700;
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{endAt});
    ASSERT_EQ(trace.Of(TraceKind::PageBusy).size(), 1u);
    EXPECT_EQ(trace.Of(TraceKind::PageBusy)[0].timeMs, endAt);
    EXPECT_EQ(trace.Of(TraceKind::PageBusy)[0].value, 0);
    EXPECT_TRUE(Notices().empty());
    EXPECT_FALSE(page->TimerArmed(kStatusAnimTimer));
    EXPECT_EQ(Line(false, 5), "HDMI IN5: Connect");
    EXPECT_EQ(Line(false, 6), "HDMI IN6: Disconnect");
    EXPECT_EQ(Line(true, 8), "HDMI OUTH: Connect");
    EXPECT_EQ(Line(false, 1), "");
}

}  // namespace
}  // namespace mc::test
