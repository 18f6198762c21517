// The device pages' waiting pattern, run by a real page: the General page's first status
// query (input 1) goes out, goes out once more 5000 ms later, and is given up 5000 ms after
// that with "Time out!", closed 1000 ms later; a reply in time ends the wait instead.

#include <utility>

#include "general_fixture.h"
#include "general/status_table.h"

namespace mc::test {
namespace {

constexpr const char* kInputOneQuery = "01 04 01 00 00";

// The trace from the first frame of the query on, times relative to it; the wait box's
// animation frames left out.
std::vector<std::pair<TraceKind, std::int64_t>> FromFirstQuery(const Trace& trace, std::int64_t firstAt) {
    std::vector<std::pair<TraceKind, std::int64_t>> out;
    for (const TraceEvent& e : trace.Events())
        if (e.timeMs >= firstAt && e.kind != TraceKind::WaitText) out.emplace_back(e.kind, e.timeMs - firstAt);
    return out;
}

TEST_F(GeneralPageTest, SilentDeviceGetsTheQueryTwiceThenTimeOutClosedASecondLater) {
    device.Faults().silentFor = {command::kInputConnection};
    ConnectSerial();
    trace.Clear();

    page->Click(kStatus);  // returns once the notice has closed

    const std::vector<std::int64_t> sent = SentTimes(kInputOneQuery);
    ASSERT_FALSE(sent.empty()) << trace.Dump();
    const std::vector<std::pair<TraceKind, std::int64_t>> expected = {
        {TraceKind::ToDevice, 0},         {TraceKind::ToDevice, 5000},      {TraceKind::WaitClosed, 10000},
        {TraceKind::NoticeOpened, 10000}, {TraceKind::NoticeClosed, 11000}, {TraceKind::PageBusy, 11000},
    };
    EXPECT_EQ(FromFirstQuery(trace, sent[0]), expected) << trace.Dump();
    EXPECT_EQ(SentCommands(), (std::vector<std::string>{kInputOneQuery, kInputOneQuery}));
    EXPECT_EQ(Notices(), std::vector<std::string>{"Time out!"});
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_EQ(Line(false, 1), "");
    const Exchange& exchange = kStatusQueries[PortQueryRow(false, 1)].exchange;
    EXPECT_FALSE(page->TimerArmed(exchange.retryTimer));
    EXPECT_FALSE(page->TimerArmed(exchange.giveUpTimer));
}

// A reply that comes just before the retry is due stops both timers: the query is not sent
// again, and the sequence goes on.
TEST_F(GeneralPageTest, ReplyBeforeTheRetryEndsTheWait) {
    ConnectSerial();
    device.Faults().replyLatencyMs = 4900;
    trace.Clear();

    page->Click(kStatus);  // returns once the sequence has ended

    const std::vector<std::int64_t> sent = SentTimes(kInputOneQuery);
    ASSERT_EQ(sent.size(), 1u) << trace.Dump();
    const std::vector<TraceEvent> replies = trace.Of(TraceKind::FromDevice);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(CommandText(replies[0].bytes), "01 04 01 00 01");
    EXPECT_GT(replies[0].timeMs - sent[0], 4900);
    EXPECT_LT(replies[0].timeMs - sent[0], 5000);
    // The next query goes out as soon as the reply is in, before the retry would have been due.
    const std::vector<std::int64_t> next = SentTimes("01 05 01 00 00");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_GT(next[0], replies[0].timeMs);
    EXPECT_LT(next[0], sent[0] + 5000);
    EXPECT_EQ(Line(false, 1), "HDMI IN1: Connect");
    for (const std::string& command : SentCommands())
        EXPECT_EQ(SentTimes(command).size(), 1u) << command << " was sent again";
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace mc::test
