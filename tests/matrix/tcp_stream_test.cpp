// The page over a TCP link that is not kind: bytes left from the last connection, and a
// network that splits, holds back or connects late (the stream's damaged or glued replies are
// cases of stream_fault_test). Each case ends with nothing left open or busy.

#include "matrix/matrix_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using Stream = std::vector<std::uint8_t>;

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
