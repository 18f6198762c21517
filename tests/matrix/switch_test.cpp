// Switch commands: a click sends one frame, the group changes on the acknowledgement only,
// an unanswered switch is repeated once and then given up, and a busy page sends nothing.

#include "matrix/matrix_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

TEST_F(MatrixPageTest, InputTwoToOutputCMarksTheGroupOnTheAcknowledgement) {
    ShowOnSerial();  // the device's routing is 1 2 3 4
    trace.Clear();
    ClickInput('C', 2);
    loop.RunUntilIdle();  // the serial reader takes the write

    ASSERT_EQ(trace.Of(TraceKind::ToDevice).size(), 1u);
    EXPECT_EQ(HexText(trace.Of(TraceKind::ToDevice).front().bytes), "A5 5B 02 03 02 00 03 00 00 00 00 00 F6");
    EXPECT_EQ(CheckedInputs('C'), "3") << "the click itself checks nothing";
    EXPECT_EQ(page->matrixBusy, 1);

    loop.RunFor(100);
    EXPECT_EQ(CheckedInputs('C'), "2");
    EXPECT_EQ(DisplayText('C'), "2");
    EXPECT_EQ(page->CurrentInput(3), 2);
    EXPECT_EQ(page->matrixBusy, 0);
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_EQ(device.State().routing[2], 2);
    EXPECT_EQ(CheckedInputs('B'), "2") << "other groups keep theirs";
}

// Over TCP the acknowledgement needs no sum test and also tells the main window.
TEST_F(MatrixPageTest, SwitchOverTcp) {
    ShowOnTcp();
    trace.Clear();
    page->Click(Out('D').previous);  // from 4 to 3
    loop.RunFor(100);
    EXPECT_EQ(SentCommands(), std::vector<std::string>{SwitchCommand(3, 4)});
    EXPECT_EQ(CheckedInputs('D'), "3");
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_EQ(device.State().routing[3], 3);
}

TEST_F(MatrixPageTest, UnansweredSwitchIsSentTwiceThenTimesOut) {
    ShowOnSerial();
    device.Faults().silentFor = {command::kSwitch};
    trace.Clear();
    const std::int64_t t0 = loop.NowMs();
    ClickInput('C', 2);
    // Clicks while busy, before and while the wait box is up, send nothing.
    ClickInput('A', 4);
    loop.Schedule(t0 + 4000, [&] { page->Click(Out('B').next); });
    loop.RunFor(10000);

    EXPECT_EQ(SentTimes(SwitchCommand(2, 3)), (std::vector<std::int64_t>{t0, t0 + 3000}));
    EXPECT_EQ(SentSwitches().size(), 2u);
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Please wait . . ."), std::vector<std::int64_t>{t0 + 3000});
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{t0 + 8000});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{t0 + 9500});
    EXPECT_EQ(CheckedInputs('C'), "3");
    EXPECT_EQ(DisplayText('C'), "3");
    EXPECT_EQ(CheckedInputs('A'), "1");
    EXPECT_EQ(page->matrixBusy, 0);
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
}

// Previous and next step from the input the device last confirmed, within inputs 1-4.
TEST_F(MatrixPageTest, StepsWrapWithinInputsOneToFour) {
    struct Case {
        int current;
        int next;
        int previous;
    };
    const Case cases[] = {{4, 1, 3}, {1, 2, 4}, {0, 1, 4}, {7, 1, 6}};
    ShowOnSerial();
    for (const OutputRow& out : {Out('A'), Out('D')}) {
        for (const Case& c : cases) {
            for (const bool next : {true, false}) {
                SCOPED_TRACE(std::string(out.caption) + " from " + std::to_string(c.current) + (next ? " next" : " previous"));
                page->currentInput[static_cast<std::size_t>(out.number - 1)] = static_cast<std::int8_t>(c.current);
                page->Click(next ? out.next : out.previous);
                loop.RunUntilIdle();
                EXPECT_EQ(SentSwitches().back(), SwitchCommand(next ? c.next : c.previous, out.number));
                loop.RunFor(100);
                ASSERT_EQ(page->matrixBusy, 0);
            }
        }
    }
}

// A link that is not open: the notice, nothing sent, not busy. TCP asks tcpLinkUp, not
// tcpConnected.
TEST_F(MatrixPageTest, ClickWithoutTheLink) {
    struct Case {
        const char* name;
        LinkMode mode;
        const char* notice;
    };
    for (const Case& c : {Case{"serial port closed", LinkMode::Serial, "Open COM failed!"},
                          Case{"TCP link not confirmed", LinkMode::Tcp, "Connect to Matrix failed!"}}) {
        SCOPED_TRACE(c.name);
        if (!page) OpenPage();
        trace.Clear();
        state.linkMode = c.mode;
        state.tcpConnected = 1;
        state.tcpLinkUp = 0;
        ClickInput('A', 2);
        EXPECT_TRUE(SentCommands().empty());
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(Times(TraceKind::NoticeClosed).size(), 1u);
        EXPECT_EQ(page->matrixBusy, 0);
    }
}

}  // namespace
}  // namespace mc::test
