#include "sim/sim_serial.h"

#include <gtest/gtest.h>

#include "link/messages.h"
#include "platform/trace.h"
#include "platform/virtual_event_loop.h"
#include "recording_window.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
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
    const CommandFrame query = BuildFrame(0x02, 0x01, 1);
    const Bytes reply = Of(BuildFrame(0x02, 0x01, 1, 0, 1));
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
    EXPECT_EQ(page.got.back().timeMs, 14 + 500 + 14);  // 1.04 ms a byte each way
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

TEST_F(SimSerialTest, WriteWhileTheLineIsBusyWaitsAndIsReplaced) {
    auto ch = OpenChannel(page);
    const CommandFrame lost = BuildFrame(0x02, 0x01, 2);
    const CommandFrame last = BuildFrame(0x02, 0x01, 3);
    ch->WriteBytes(query);
    ch->WriteBytes(lost);
    ch->WriteBytes(last);
    loop.RunFor(200);

    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 2u) << trace.Dump();
    EXPECT_EQ(sent[0].bytes, Of(query));
    EXPECT_EQ(sent[1].bytes, Of(last));
    EXPECT_EQ(sent[1].timeMs, 7);
    EXPECT_EQ(device.FramesReceived(), 2);
    EXPECT_EQ(page.got.size(), 2 * kFrameSize);
}

TEST_F(SimSerialTest, NothingMovesWithoutARunningReader) {
    auto ch = ports.CreateChannel();
    ASSERT_TRUE(ch->OpenPort(page, kCom, 19200, 'N', 8, 1, 3, 512));
    ch->WriteBytes(query);  // reader not started
    loop.RunFor(100);
    EXPECT_EQ(device.FramesReceived(), 0);

    ch->StartReader();
    ch->WriteBytes(query);
    loop.RunFor(7);  // the device has the frame, its reply is on the way
    ch->StopReader();
    loop.RunFor(100);
    EXPECT_EQ(device.FramesReceived(), 1);
    EXPECT_TRUE(page.got.empty());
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
