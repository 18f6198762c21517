#include "sim/sim_serial.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/messages.h"
#include "platform/system_error.h"
#include "testing/trace.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Received;
using test::RecordingWindow;

constexpr int kCom = 3;

class SimSerialTest : public ::testing::Test {
protected:
    SimSerialTest() {
        loop.SetTrace(&trace);
        ports.Attach(kCom, device);
    }
    std::unique_ptr<SerialChannel> OpenChannel(Window& owner, int com = kCom) {
        auto ch = ports.CreateChannel();
        EXPECT_TRUE(ch->OpenPort(owner, com, 19200, 'N', 8, 1, 3, 512));
        EXPECT_TRUE(ch->StartReader());
        return ch;
    }
    static Bytes Of(const CommandFrame& f) { return {f.begin(), f.end()}; }

    VirtualEventLoop loop;
    Trace trace{loop};
    MatrixDevice device;
    SimSerialPorts ports{loop};
    RecordingWindow page{loop};
    const CommandFrame query = BuildFrame({0x02, 0x01}, {.p1 = 1});
    const Bytes reply = Of(BuildFrame({0x02, 0x01}, {.p1 = 1, .p3 = 1}));
};

// 19200 bit/s and 10 bits a byte: 13 bytes take 6.76 ms each way.
TEST_F(SimSerialTest, BytesTravelAtTheLineRateOneMessageEach) {
    auto ch = OpenChannel(page);
    ch->WriteBytes(query);
    loop.RunFor(100);

    EXPECT_EQ(page.BytesOf(WM_SERIAL_RXCHAR), reply);
    ASSERT_EQ(page.got.size(), kFrameSize);
    EXPECT_EQ(page.got.front().timeMs, 8);
    EXPECT_EQ(page.got.back().timeMs, 14);
    EXPECT_EQ(page.got.front().lParam, kCom);

    ASSERT_EQ(trace.Events().size(), 2u) << trace.Dump();
    EXPECT_EQ(trace.Events()[0].kind, TraceKind::ToDevice);
    EXPECT_EQ(trace.Events()[0].timeMs, 0);
    EXPECT_EQ(trace.Events()[0].bytes, Of(query));
    EXPECT_EQ(trace.Events()[1].kind, TraceKind::FromDevice);
    EXPECT_EQ(trace.Events()[1].timeMs, 8);
    EXPECT_EQ(trace.Events()[1].bytes, reply);
}

TEST_F(SimSerialTest, DeviceLatencyAndSlowerLinesAddUp) {
    device.Faults().replyLatencyMs = 500;
    auto ch = ports.CreateChannel();
    ASSERT_TRUE(ch->OpenPort(page, kCom, 9600, 'N', 8, 2, 3, 512));
    ch->StartReader();
    ch->WriteBytes(query);
    loop.RunFor(1000);
    ASSERT_EQ(page.got.size(), kFrameSize);
    EXPECT_EQ(page.got.back().timeMs, 15 + 500 + 15);  // 8N2: 11 bits, 1.15 ms a byte each way
}

TEST_F(SimSerialTest, OpeningNeedsADeviceAndIsExclusive) {
    RecordingWindow other{loop};
    auto first = ports.CreateChannel();
    auto second = ports.CreateChannel();
    EXPECT_FALSE(first->OpenPort(page, 0, 19200, 'N', 8, 1, 3, 512));
    EXPECT_FALSE(first->OpenPort(page, 4, 19200, 'N', 8, 1, 3, 512));
    EXPECT_FALSE(first->IsOpen());

    ASSERT_TRUE(first->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512));
    EXPECT_FALSE(second->OpenPort(other, kCom, 19200, 'N', 8, 1, 3, 512));
    EXPECT_TRUE(first->OpenPort(page, kCom, 19200, 'N', 8, 2, 3, 512));  // re-open by its holder
    first->StopReader();
    EXPECT_FALSE(first->IsOpen());
    ASSERT_TRUE(second->OpenPort(other, kCom, 19200, 'N', 8, 1, 3, 512));
    EXPECT_FALSE(second->ReaderAlive());
    EXPECT_TRUE(second->StartReader());
}

// Writes handed over together wait for the reader, which takes them all in order; each
// leaves once the line is free of the one before.
TEST_F(SimSerialTest, BackToBackWritesLeaveWholeAndInOrder) {
    auto ch = OpenChannel(page);
    const CommandFrame second = BuildFrame({0x02, 0x01}, {.p1 = 2});
    const CommandFrame third = BuildFrame({0x02, 0x01}, {.p1 = 3});
    ch->WriteBytes(query);
    ch->WriteBytes(second);
    ch->WriteBytes(third);
    loop.RunFor(200);

    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 3u) << trace.Dump();
    EXPECT_EQ(sent[0].bytes, Of(query));
    EXPECT_EQ(sent[1].bytes, Of(second));
    EXPECT_EQ(sent[2].bytes, Of(third));
    EXPECT_EQ(sent[1].timeMs, 7);
    EXPECT_EQ(sent[2].timeMs, 14);
    EXPECT_EQ(device.FramesReceived(), 3);
    EXPECT_EQ(page.got.size(), 3 * kFrameSize);
}

// The writes waiting may hold the write-buffer size the port was opened with; one that
// does not fit is refused whole, and says so, while the rest go out.
TEST_F(SimSerialTest, AWriteBeyondTheQueuesRoomIsRefusedWithADiagnostic) {
    auto ch = ports.CreateChannel();
    ASSERT_TRUE(ch->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 2 * kFrameSize));
    ASSERT_TRUE(ch->StartReader());
    testing::internal::CaptureStderr();
    ch->WriteBytes(query);
    ch->WriteBytes(query);
    ch->WriteBytes(BuildFrame({0x02, 0x01}, {.p1 = 2}));
    const std::string diagnostic = testing::internal::GetCapturedStderr();
    loop.RunFor(200);

    EXPECT_EQ(diagnostic, "WARNING:  WriteFile() Failed with the following error: \n" + SystemErrorText(kErrorNoBufferSpace) + "\nPort: 3\n");
    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 2u) << trace.Dump();
    EXPECT_EQ(sent[1].bytes, Of(query));
}

// Writes handed over before the reader runs wait for it, and it takes them as it starts.
TEST_F(SimSerialTest, WritesBeforeTheReaderStartsGoOutWhenItStarts) {
    auto ch = ports.CreateChannel();
    ASSERT_TRUE(ch->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512));
    ch->WriteBytes(BuildFrame({0x02, 0x01}, {.p1 = 2}));
    ch->WriteBytes(query);
    loop.RunFor(100);
    EXPECT_TRUE(trace.Of(TraceKind::ToDevice).empty());

    ASSERT_TRUE(ch->StartReader());
    loop.RunFor(100);

    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 2u) << trace.Dump();
    EXPECT_EQ(sent[0].timeMs, 100);
    EXPECT_EQ(sent[0].bytes, Of(BuildFrame({0x02, 0x01}, {.p1 = 2})));
    EXPECT_EQ(sent[1].timeMs, 107);
    EXPECT_EQ(sent[1].bytes, Of(query));
    Bytes replies = Of(BuildFrame({0x02, 0x01}, {.p1 = 2, .p3 = 2}));
    replies.insert(replies.end(), reply.begin(), reply.end());
    EXPECT_EQ(page.BytesOf(WM_SERIAL_RXCHAR), replies);
}

// A closed channel takes no write, and closing or re-opening the port empties the slot.
TEST_F(SimSerialTest, WriteIsLostWhenThePortClosesBeforeTheReaderRuns) {
    struct Case {
        const char* name;
        std::function<void(SerialChannel&)> writeThenOpen;
    };
    auto open = [this](SerialChannel& ch) { ASSERT_TRUE(ch.OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512)); };
    const std::vector<Case> cases = {
        {"written before the open", [&](SerialChannel& ch) { ch.WriteBytes(query); open(ch); }},
        {"port re-opened", [&](SerialChannel& ch) { open(ch); ch.WriteBytes(query); open(ch); }},
        {"reader stopped", [&](SerialChannel& ch) { open(ch); ch.WriteBytes(query); ch.StopReader(); open(ch); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        auto ch = ports.CreateChannel();
        c.writeThenOpen(*ch);
        ASSERT_TRUE(ch->StartReader());
        loop.RunFor(100);
        EXPECT_TRUE(trace.Of(TraceKind::ToDevice).empty()) << trace.Dump();
    }
}

TEST_F(SimSerialTest, StoppingTheReaderSilencesTheReplyOnItsWay) {
    auto ch = OpenChannel(page);
    ch->WriteBytes(query);
    loop.RunFor(7);  // the device has the frame, its reply is on the way
    ch->StopReader();
    loop.RunFor(100);
    EXPECT_EQ(device.FramesReceived(), 1);
    EXPECT_TRUE(page.got.empty());
}

// An owner that stays 3 ms in its handler of the first byte, as a modal box would keep it,
// writing the next query as that handler starts or not at all.
class BusyOwner : public RecordingWindow {
public:
    BusyOwner(VirtualEventLoop& loop, std::function<void()> write) : RecordingWindow(loop), loop_(loop), write_(std::move(write)) {}

protected:
    void OnMessage(MessageId msg, WPARAM w, LPARAM l) override {
        RecordingWindow::OnMessage(msg, w, l);
        if (got.size() != 1) return;
        if (write_) write_();
        loop_.RunFor(3);
    }

private:
    VirtualEventLoop& loop_;
    std::function<void()> write_;
};

// The reader reads the next byte only once the owner has handled the last one, and takes a
// write only then. Taking it empties the port's queue: the bytes that arrived while the
// owner was busy are lost, those still on the wire come as usual.
TEST_F(SimSerialTest, BytesArrivingWhileTheOwnerIsBusyWaitAndAWritePurgesThem) {
    // The reply's bytes arrive at 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14 ms.
    const CommandFrame next = BuildFrame({0x02, 0x01}, {.p1 = 2});
    const Bytes nextReply = Of(BuildFrame({0x02, 0x01}, {.p1 = 2, .p3 = 2}));
    struct Case {
        const char* name;
        bool writes;
        Bytes expected;
        std::vector<std::int64_t> times;
        std::vector<std::int64_t> sentAt;
    };
    Bytes purged{reply.front()};
    purged.insert(purged.end(), reply.begin() + 7, reply.end());
    purged.insert(purged.end(), nextReply.begin(), nextReply.end());
    const std::vector<Case> cases = {
        {"no write", false, reply, {8, 11, 11, 11, 11, 11, 11, 12, 12, 13, 13, 14, 14}, {0}},
        {"write", true, purged, {8, 12, 12, 13, 13, 14, 14, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25}, {0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SerialChannel> ch;
        BusyOwner owner(loop, [&] {
            if (c.writes) ch->WriteBytes(next);
        });
        trace.Clear();
        const std::int64_t start = loop.NowMs();
        ch = OpenChannel(owner);
        ch->WriteBytes(query);
        loop.RunFor(100);

        EXPECT_EQ(owner.BytesOf(WM_SERIAL_RXCHAR), c.expected);
        std::vector<std::int64_t> times;
        for (const Received& r : owner.got) times.push_back(r.timeMs - start);
        EXPECT_EQ(times, c.times);
        std::vector<std::int64_t> sentAt;
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice)) sentAt.push_back(e.timeMs - start);
        EXPECT_EQ(sentAt, c.sentAt);
    }
}

TEST_F(SimSerialTest, UnpluggingTellsTheFailureTargetAndSilencesThePort) {
    RecordingWindow main{loop};
    ports.SetFailureTarget(main.Handle());
    auto ch = OpenChannel(page);
    ports.Unplug(kCom);
    ch->WriteBytes(query);
    loop.RunFor(100);

    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].msg, WM_MAIN_REQUEST);
    EXPECT_EQ(main.got[0].wParam, kRequestSerialFailed);
    EXPECT_EQ(device.FramesReceived(), 0);
    EXPECT_TRUE(page.got.empty());
    auto again = ports.CreateChannel();
    EXPECT_FALSE(again->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512));
}

}  // namespace
}  // namespace mc::sim
