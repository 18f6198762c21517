// The pages' waiting pattern on the virtual clock: send, repeat once after 3000 ms, give up
// 5000 ms later with "Time out!", close the notice after 1500 ms. Ten seconds in microseconds.

#include <gtest/gtest.h>

#include <optional>

#include "link/app_state.h"
#include "link/hex_log.h"
#include "link/messages.h"
#include "link/reply_assembler.h"
#include "link/send_frame.h"
#include "platform/trace.h"
#include "platform/virtual_event_loop.h"
#include "platform/window.h"
#include "sim/sim_serial.h"

namespace mc::sim {
namespace {

// The device is attached to this port number and the channel opens the same one; they must agree
// for the two to meet.
constexpr int kCom = 2;

// A minimal page with the waiting pattern. Timers drive the sending side, each step setting the
// timer of the next; received bytes go through the assembler, and a complete frame ends in Decode,
// which stops the wait.
class RetryingPage : public Window {
public:
    enum Timer { kRetry = 1, kGiveUp = 2, kNoticeClose = 59 };

    RetryingPage(EventLoop& loop, AppState& state, SerialChannel& channel)
        : Window(loop), state_(state), channel_(channel) {}

    void Start(const CommandFrame& frame) {
        // Kept because the retry sends the same frame again.
        frame_ = frame;
        SendFrame(state_, sentLog_, &channel_, frame_);
        SetTimer(kRetry, 3000);
    }
    const std::optional<CommandFrame>& Answer() const { return answer_; }

protected:
    void OnMessage(MessageId msg, WPARAM w, LPARAM l) override {
        // Each message carries one byte of the reply, and the assembler joins them into a frame.
        if (msg == WM_SERIAL_RXCHAR) assembler_.OnSerialByte(w, l);
    }
    void OnTimer(int id) override {
        // Killed first, so that a timer runs its step once for each SetTimer and does not repeat.
        KillTimer(id);
        switch (id) {
            case kRetry:
                SendFrame(state_, sentLog_, &channel_, frame_);
                SetTimer(kGiveUp, 5000);
                break;
            case kGiveUp:
                SetTimer(kNoticeClose, 1500);
                Record(TraceKind::NoticeOpened, "Time out!");
                break;
            case kNoticeClose: Record(TraceKind::NoticeClosed, {}); break;
        }
    }

private:
    void Record(TraceKind kind, std::string text) {
        if (Trace* t = Loop().GetTrace()) t->Record(kind, std::move(text));
    }
    // A reply may come during either wait, so both timers are stopped. The notice timer is left
    // alone: a notice already open still closes on time.
    void Decode(const CommandFrame& frame, std::int32_t) {
        KillTimer(kRetry);
        KillTimer(kGiveUp);
        answer_ = frame;
    }

    AppState& state_;
    SerialChannel& channel_;
    SentLog sentLog_{*this, 0};
    // Members are initialised in the order declared, so state_ must stay above this line, which
    // passes it on.
    ReplyAssembler assembler_{*this, 0, state_, [this](const CommandFrame& f, std::int32_t s) { Decode(f, s); }};
    CommandFrame frame_{};
    std::optional<CommandFrame> answer_;
};

class RetryPatternTest : public ::testing::Test {
protected:
    RetryPatternTest() {
        loop.SetTrace(&trace);
        ports.Attach(kCom, device);
        // The page is given as the window for the port, which is how the received bytes reach its
        // OnMessage.
        EXPECT_TRUE(channel->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512));
        EXPECT_TRUE(channel->StartReader());
    }

    // Declaration order matters: the trace, the ports and the page take the loop by reference, and
    // the page also takes the channel, so each must come after what it uses.
    VirtualEventLoop loop;
    Trace trace{loop};
    AppState state;
    MatrixDevice device;
    SimSerialPorts ports{loop};
    std::unique_ptr<SerialChannel> channel = ports.CreateChannel();
    RetryingPage page{loop, state, *channel};
    const CommandFrame query = BuildFrame(0x01, 0x04, 0x01);
};

TEST_F(RetryPatternTest, SilentDeviceGetsTheFrameTwiceThenTimeOut) {
    device.Faults().silentFor = {{0x01, 0x04}};
    page.Start(query);
    // Twenty virtual seconds run well past the last expected event at 9500 ms, so anything extra
    // would show up in the trace.
    loop.RunFor(20'000);

    std::vector<std::pair<TraceKind, std::int64_t>> seen;
    for (const TraceEvent& e : trace.Events()) seen.emplace_back(e.kind, e.timeMs);
    // Each time adds one wait to the last: 0 + 3000 for the repeat, + 5000 = 8000 for the notice,
    // + 1500 = 9500 for its closing.
    const std::vector<std::pair<TraceKind, std::int64_t>> expected = {
        {TraceKind::ToDevice, 0},
        {TraceKind::ToDevice, 3000},
        {TraceKind::NoticeOpened, 8000},
        {TraceKind::NoticeClosed, 9500},
    };
    EXPECT_EQ(seen, expected) << trace.Dump();
    EXPECT_EQ(trace.Of(TraceKind::NoticeOpened).at(0).text, "Time out!");
    // The device counts frames it receives even when the fault keeps it from answering.
    EXPECT_EQ(device.FramesReceived(), 2);
    EXPECT_FALSE(page.Answer());
}

TEST_F(RetryPatternTest, AnsweringDeviceEndsTheWaitWithItsReply) {
    page.Start(query);
    loop.RunFor(20'000);

    // Exactly two events means no repeat and no notice: the reply cancelled the retry timer.
    ASSERT_EQ(trace.Events().size(), 2u) << trace.Dump();
    EXPECT_EQ(trace.Events()[0].kind, TraceKind::ToDevice);
    EXPECT_EQ(trace.Events()[1].kind, TraceKind::FromDevice);
    EXPECT_LT(trace.Events()[1].timeMs, 3000);
    // The expected answer for input 1: p1 repeats the input and p3 is 1 for connected.
    const CommandFrame reply = BuildFrame(0x01, 0x04, 0x01, 0x00, 0x01);
    EXPECT_EQ(trace.Events()[1].bytes, std::vector<std::uint8_t>(reply.begin(), reply.end()));
    ASSERT_TRUE(page.Answer());
    EXPECT_EQ(*page.Answer(), reply);
}

}  // namespace
}  // namespace mc::sim
