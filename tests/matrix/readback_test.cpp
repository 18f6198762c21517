// Showing the page reads the routing of outputs 1-4 back, one query per reply, over either
// link; the reply's input reaches the display, the checked button and the step's origin.

#include "matrix/matrix_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

enum class Link { Serial, Tcp };
void PrintTo(Link link, std::ostream* os) { *os << (link == Link::Serial ? "serial" : "TCP"); }

class ReadbackTest : public MatrixPageTest, public ::testing::WithParamInterface<Link> {
protected:
    CMatrixPage& Show() { return GetParam() == Link::Serial ? ShowOnSerial() : ShowOnTcp(); }
};

TEST_P(ReadbackTest, ReadsOutputsOneToFourAndShowsWhatEachCarries) {
    device.State().routing = {2, 2, 2, 2, 2, 2, 2, 2};
    Show();

    ASSERT_FALSE(trace.Of(TraceKind::ToDevice).empty());
    EXPECT_EQ(HexText(trace.Of(TraceKind::ToDevice).front().bytes), "A5 5B 02 01 01 00 00 00 00 00 00 00 FC");
    EXPECT_EQ(SentCommands(),
              (std::vector<std::string>{QueryCommand(1), QueryCommand(2), QueryCommand(3), QueryCommand(4)}));
    for (char out : {'A', 'B', 'C', 'D'}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(DisplayText(out), "2");
        EXPECT_EQ(CheckedInputs(out), "2");
        EXPECT_EQ(page->CurrentInput(out - 'A' + 1), 2);
    }
    EXPECT_EQ(page->matrixBusy, 0);
    // TCP tells the main window it is busy after each of the first three replies; the end
    // at output 4 posts nothing.
    const std::vector<std::int64_t> busy = GetParam() == Link::Tcp ? std::vector<std::int64_t>{1, 1, 1} : std::vector<std::int64_t>{};
    EXPECT_EQ(BusyValues(), busy);
    EXPECT_TRUE(Notices().empty());
    if (GetParam() == Link::Serial) {
        EXPECT_EQ(state.serialStopBits, 2);
    }
}

// An input of 0: serial shows it and keeps the rest; TCP takes it as the step's origin too,
// so next then selects input 1. Neither checks a button.
TEST_P(ReadbackTest, InputZeroIsShownAndTakenOnlyOverTcp) {
    device.State().routing[0] = 0;
    Show();
    EXPECT_EQ(DisplayText('A'), "0");
    EXPECT_EQ(CheckedInputs('A'), "");
    EXPECT_EQ(DisplayText('D'), "4") << "the read-back goes on";
    EXPECT_EQ(page->CurrentInput(1), GetParam() == Link::Tcp ? 0 : 1);

    page->Click(Out('A').next);
    loop.RunUntilIdle();  // the serial reader takes the write
    EXPECT_EQ(SentSwitches().back(), SwitchCommand(GetParam() == Link::Tcp ? 1 : 2, 1));
}

// A silent device: the query goes out twice, 3000 ms apart, with the wait box; 5000 ms later
// "Time out!", and the read-back stops there.
TEST_P(ReadbackTest, UnansweredQueryTimesOutWithoutReadingFurther) {
    device.Faults().silentFor = {command::kRoutingQuery};
    Show();
    loop.RunFor(10000);

    EXPECT_EQ(SentTimes(QueryCommand(1)), (std::vector<std::int64_t>{150, 3150}));
    EXPECT_TRUE(SentTimes(QueryCommand(2)).empty());
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Please wait . . ."), std::vector<std::int64_t>{3150});
    EXPECT_EQ(Times(TraceKind::WaitText, "Please wait .    ").front(), 3650);
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{8150});
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{8150});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{9650});
    EXPECT_EQ(page->matrixBusy, 0);
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
}

INSTANTIATE_TEST_SUITE_P(BothLinks, ReadbackTest, ::testing::Values(Link::Serial, Link::Tcp),
                         [](const auto& info) { return info.param == Link::Serial ? "Serial" : "Tcp"; });

// Without the link the read-back says so and sends nothing.
TEST_F(MatrixPageTest, ReadbackWithoutTheLinkSendsNothing) {
    struct Case {
        const char* name;
        LinkMode mode;
        const char* notice;
    };
    for (const Case& c : {Case{"serial, port not opened", LinkMode::Serial, "Open COM failed!"},
                          Case{"TCP, not connected", LinkMode::Tcp, "Connect to Matrix failed!"}}) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        state.linkMode = c.mode;
        state.deviceIp = "192.168.0.250";  // nobody there: the connect never completes
        state.tcpLinkUp = 1;
        ShowPage();
        EXPECT_TRUE(SentCommands().empty());
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(page->matrixBusy, 0);
    }
}

}  // namespace
}  // namespace mc::test
