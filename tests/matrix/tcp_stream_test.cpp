// The page over a TCP link that is not kind: replies glued to others, behind garbage, split
// into single bytes, bytes left from the last connection, and a connect that completes late.
// Each case ends with nothing left open or busy.

#include "matrix/matrix_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using Stream = std::vector<std::uint8_t>;

Stream FrameBytes(const CommandFrame& f) { return {f.begin(), f.end()}; }
Stream Join(std::initializer_list<Stream> parts) {
    Stream out;
    for (const Stream& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<Stream> SingleBytes(const Stream& bytes) {
    std::vector<Stream> reads;
    for (std::uint8_t b : bytes) reads.push_back({b});
    return reads;
}

const Stream kAckC = FrameBytes(BuildFrame(command::kSwitch, 0x00, 0, 3));
const Stream kStandby = FrameBytes(BuildFrame(command::kStandbyReport));
// The read-back's reply for output D (input 4), as a late duplicate.
const Stream kQueryReplyD = FrameBytes(BuildFrame(command::kRoutingQuery, 4, 0, 4));

TEST_F(MatrixPageTest, SwitchAcknowledgedInAnUnkindTcpStream) {
    struct Case {
        const char* name;
        std::vector<Stream> reads;  // 1 ms apart, from 50 ms after the click
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"coalesced with a standby report", {Join({kAckC, kStandby})}, {"Matrix is in standby mode!"}},
        {"behind 500 bytes of garbage", {Join({Stream(500, 0x3C), kAckC})}, {}},
        {"in single bytes behind a doubled start byte", SingleBytes(Join({Stream{0xA5}, kAckC})), {}},
        {"in single bytes behind a doubled read-back reply", SingleBytes(Join({kQueryReplyD, kQueryReplyD, kAckC})), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowOnTcp();  // the device's routing is 1 2 3 4 again
        device.Faults().silentFor = {command::kSwitch};
        trace.Clear();
        const std::int64_t t0 = loop.NowMs();
        ClickInput('C', 2);
        for (std::size_t i = 0; i < c.reads.size(); ++i)
            loop.Schedule(t0 + 50 + static_cast<std::int64_t>(i), [this, &c, i] { TcpRead(c.reads[i]); });
        loop.RunFor(12000);

        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(SentSwitches().size(), 1u) << "no repeat: the acknowledgement was taken";
        EXPECT_EQ(CheckedInputs('C'), "2");
        EXPECT_EQ(DisplayText('C'), "2");
        EXPECT_EQ(CheckedInputs('D'), "4");
        EXPECT_EQ(page->matrixBusy, 0);
        EXPECT_FALSE(state.noticeShown || state.waitShown);
        device.Faults().silentFor.clear();
        device.State().routing = {1, 2, 3, 4, 1, 2, 3, 4};
    }
}

// Part of a frame left from the page's last connection must not eat the first reply of the
// next one: the read-back runs through without a repeat or a wait box.
TEST_F(MatrixPageTest, BytesOfTheLastConnectionDoNotSurviveAPageChange) {
    ShowOnTcp();
    TcpRead(Stream{0xA5, 0x5B, 0x02, 0x01, 0x04});
    trace.Clear();
    ShowOnTcp();
    loop.RunFor(10000);
    EXPECT_EQ(SentCommands(), (std::vector<std::string>{QueryCommand(1), QueryCommand(2), QueryCommand(3), QueryCommand(4)}));
    EXPECT_TRUE(trace.Of(TraceKind::WaitOpened).empty());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(page->matrixBusy, 0);
}

// The same switch over a simulated network with each of its faults: the read-back and the
// switch end as on a kind one. A connect that completes after the page's 150 ms check is
// waited for: the read-back runs once it has completed, and the page takes replies.
TEST_F(MatrixPageTest, ReadbackAndSwitchOverAnUnkindNetwork) {
    struct Case {
        const char* name;
        sim::DeviceFaults faults;
    };
    auto with = [](auto set) {
        sim::DeviceFaults f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"replies in single bytes", with([](auto& f) { f.tcpSplitBytes = 1; })},
        {"replies in pieces of five", with([](auto& f) { f.tcpSplitBytes = 5; })},
        {"replies held for the next", with([](auto& f) { f.tcpCoalesceMs = 300; })},
        {"both", with([](auto& f) { f.tcpCoalesceMs = 300, f.tcpSplitBytes = 1; })},
        {"connect at 400 ms", with([](auto& f) { f.tcpConnectDelayMs = 400; })},
        {"connect at 2 s", with([](auto& f) { f.tcpConnectDelayMs = 2000; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Faults() = c.faults;
        device.State().routing = {1, 2, 3, 4, 1, 2, 3, 4};
        trace.Clear();
        ShowOnTcp();
        loop.RunFor(3000);
        EXPECT_EQ(DisplayText('D'), "4");
        ClickInput('C', 2);
        loop.RunFor(10000);

        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(SentSwitches().size(), 1u);
        EXPECT_EQ(CheckedInputs('C'), "2");
        EXPECT_EQ(device.State().routing[2], 2);
        EXPECT_EQ(page->matrixBusy, 0);
        EXPECT_FALSE(state.noticeShown || state.waitShown);
        page.reset();  // a page of its own for each case
    }
}

}  // namespace
}  // namespace mc::test
