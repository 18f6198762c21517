// Which replies the page's decoders take: TCP replies only while the General page is the
// active one, port replies only for ports 1-8, and the sequence moved on only by the reply
// its query waits for.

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

// A port reply that no query waits for (a stray input 4 while output C is asked, the ports
// 5-8 of an 8x8 device while input 1 is) shows its port's state and moves nothing: the
// query that waits is asked again and runs out, and no other port is asked.
TEST_F(GeneralPageTest, APortReplyNoQueryWaitsForShowsItsPortAndMovesNothing) {
    struct Case {
        const char* name;
        int silentAfterFrames;
        std::vector<CommandFrame> replies;  // 100 ms apart from 2 s after the click
        std::string waiting;                // the query that runs out
        std::vector<std::pair<int, std::string>> lines;  // +port for inputs, -port for outputs
    };
    std::vector<CommandFrame> eightByEight;
    for (int port = 5; port <= 8; ++port) {
        eightByEight.push_back(BuildFrame(kInputConnection, {.p1 = static_cast<std::uint8_t>(port), .p3 = static_cast<std::uint8_t>(port == 6 ? 0xFF : 0)}));
        eightByEight.push_back(BuildFrame(kOutputConnection, {.p1 = static_cast<std::uint8_t>(port)}));
    }
    const std::vector<Case> cases = {
        {"input 4 while output C is asked", 6, {BuildFrame(kInputConnection, {.p1 = 4})}, "01 05 03 00 00",
         {{4, "HDMI IN4: Connect"}, {-3, ""}}},
        {"ports 5-8 while input 1 is asked", 1, eightByEight, "01 04 01 00 00",
         {{5, "HDMI IN5: Connect"}, {6, "HDMI IN6: Disconnect"}, {-8, "HDMI OUTH: Connect"}, {1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = AppState{};
        device.Faults().silentAfterFrames = c.silentAfterFrames;
        ConnectSerial();
        trace.Clear();
        const std::int64_t clickedAt = loop.NowMs();
        for (std::size_t i = 0; i < c.replies.size(); ++i)
            loop.Schedule(clickedAt + 2000 + 100 * static_cast<std::int64_t>(i), [&, i] { Receive(c.replies[i]); });

        page->Click(kStatus);  // returns once the wait box has closed

        const std::vector<std::int64_t> asked = SentTimes(c.waiting);
        ASSERT_EQ(asked.size(), 2u) << trace.Dump();
        EXPECT_EQ(asked[1], asked[0] + 5000);
        EXPECT_EQ(SentCommands().back(), c.waiting);
        EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{asked[0] + 10000});
        for (const auto& [port, text] : c.lines) EXPECT_EQ(Line(port < 0, port < 0 ? -port : port), text) << port;
        device.Faults().silentAfterFrames = -1;
    }
}

}  // namespace
}  // namespace mc::test
