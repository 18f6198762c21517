// The reply paths: the serial sum test of switch acknowledgements, the TCP reads with their
// one frame per read and their enable flag, and the standby report.

#include "matrix/matrix_fixture.h"

#include <algorithm>

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

// The acknowledgement of output C: valid modulo 256, but its bytes taken as signed add up
// to 256 (7F and 79 count as 127 and 121), so it fails the sum test.
constexpr const char* kGarbledAckOfC = "A5 5B 02 03 00 00 03 7F 79 00 00 00 00";

TEST_F(MatrixPageTest, GarbledAcknowledgementIsResentOnceAndTheSwitchStillEnds) {
    ASSERT_EQ(FrameChecksum(Bytes(kGarbledAckOfC)), 0x00) << "its checksum byte is right";
    struct Case {
        const char* name;
        int garbledReplies;
        std::vector<std::int64_t> sentAt;  // after the click
        std::vector<std::string> notices;
        std::int64_t busyClearedAt;
    };
    const Case cases[] = {
        // The repeat is guarded by the output's timers again: lost, it ends in "Time out!".
        {"repeat unanswered", 1, {0, 50, 3050}, {"Time out!"}, 9550},
        // A second garbled acknowledgement abandons the switch without a word.
        {"repeat garbled too", 2, {0, 50}, {}, 100},
    };
    ShowOnSerial();
    device.Faults().silentFor = {command::kSwitch};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        const std::int64_t t0 = loop.NowMs();
        ClickInput('C', 2);
        for (int i = 0; i < c.garbledReplies; ++i) {
            loop.RunFor(50);
            Receive(kGarbledAckOfC);
        }
        loop.RunFor(10000);

        std::vector<std::int64_t> sentAt;
        for (std::int64_t t : SentTimes(SwitchCommand(2, 3))) sentAt.push_back(t - t0);
        EXPECT_EQ(sentAt, c.sentAt);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(CheckedInputs('C'), "3");
        EXPECT_EQ(page->matrixBusy, 0);
        ASSERT_EQ(Times(TraceKind::PageBusy).size(), 1u);
        EXPECT_EQ(Times(TraceKind::PageBusy).front() - t0, c.busyClearedAt);
    }
}

// The page switches outputs A-D only: an acknowledgement of a hidden output answers nothing
// it asked for, and says nothing of the output's input.
TEST_F(MatrixPageTest, AcknowledgementOfAHiddenOutputChangesNothing) {
    ShowOnSerial();
    trace.Clear();
    const std::string before = DisplayText('F');
    Receive("A5 5B 02 03 00 00 06 7F 79 00 00 00 FD");  // output F
    EXPECT_EQ(DisplayText('F'), before);
    EXPECT_TRUE(BusyValues().empty());
}

TEST_F(MatrixPageTest, TcpReadDecodesEveryFrameInOrderAndLogsEach) {
    ShowOnTcp();
    const std::string logBefore = page->ItemText(kReceivedLog);
    // Replies for outputs D (input 1) and C (input 1) in one read.
    const std::string both = "A5 5B 02 01 04 00 01 00 00 00 00 00 F8 A5 5B 02 01 03 00 01 00 00 00 00 00 F9";
    TcpRead(Bytes(both.c_str()));
    EXPECT_EQ(DisplayText('D'), "1");
    EXPECT_EQ(CheckedInputs('D'), "1");
    EXPECT_EQ(DisplayText('C'), "1") << "the second frame of the read";
    EXPECT_EQ(page->ItemText(kReceivedLog).substr(logBefore.size()),
              "A5 5B 02 01 04 00 01 00 00 00 00 00 F8 \r\nA5 5B 02 01 03 00 01 00 00 00 00 00 F9 \r\n");

    // A frame split over two reads is decoded after the second.
    TcpRead(Bytes("A5 5B 02 01 03"));
    EXPECT_EQ(DisplayText('C'), "1");
    TcpRead(Bytes("00 02 00 00 00 00 00 F8"));
    EXPECT_EQ(DisplayText('C'), "2");
}

// Unsigned over TCP; a read of a whole buffer completes the frame begun, and the bytes
// behind it, which begin no frame, are skipped and logged.
TEST_F(MatrixPageTest, TcpReadOfAWholeBufferCompletesTheFrameBegun) {
    ShowOnTcp();
    TcpRead(Bytes("A5 5B 02 01 04"));
    std::vector<std::uint8_t> rest = Bytes("00 C8 00 00 00 00 00 31");
    rest.resize(1024, 0xEE);
    TcpRead(rest);
    EXPECT_EQ(DisplayText('D'), "200");
    EXPECT_EQ(page->CurrentInput(4), -56) << "kept as a signed byte";
    EXPECT_EQ(TcpUnread(), 0u) << "the whole read was taken from the socket";
    const std::string log = page->ItemText(kReceivedLog);
    EXPECT_EQ(std::count(log.begin(), log.end(), ' '), 4 * 13 + 5 + 1024) << "the read-back's four replies and both reads";
}

TEST_F(MatrixPageTest, TcpDataWhileRepliesAreDisabledIsReadAndDropped) {
    ShowOnTcp();
    page->PageChangeStarted();  // another page is brought to the front
    const std::string logBefore = page->ItemText(kReceivedLog);
    TcpRead(Bytes("A5 5B 02 01 04 00 01 00 00 00 00 00 F8"));
    EXPECT_EQ(TcpUnread(), 0u);
    EXPECT_EQ(DisplayText('D'), "4");
    EXPECT_EQ(page->ItemText(kReceivedLog), logBefore);
}

// The device goes to standby under a switch whose wait box is up: the box closes, the
// standby notice shows for 2500 ms, no "Time out!" follows and the page is free again.
TEST_F(MatrixPageTest, StandbyDuringASwitchEndsIt) {
    ShowOnTcp();
    device.Faults().silentFor = {command::kSwitch};
    trace.Clear();
    const std::int64_t t0 = loop.NowMs();
    loop.Schedule(t0 + 2000, [&] {
        device.Faults().silentFor.clear();
        device.Faults().standbyFor = {command::kSwitch};
    });
    ClickInput('B', 4);
    loop.RunFor(12000);

    EXPECT_EQ(SentTimes(SwitchCommand(4, 2)).size(), 2u);
    ASSERT_EQ(Times(TraceKind::WaitOpened).size(), 1u);
    const std::vector<std::int64_t> closed = Times(TraceKind::WaitClosed);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_LT(closed.front() - t0, 3100);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Matrix is in standby mode!"});
    EXPECT_EQ(Times(TraceKind::NoticeClosed).front() - Times(TraceKind::NoticeOpened).front(), 2500);
    EXPECT_EQ(page->matrixBusy, 0);
    EXPECT_EQ(CheckedInputs('B'), "2");
}

// A device that answers the switch only after the page's retry went out, so that both
// answers come, or that sends each answer twice: the switch ends once, with its input shown,
// no time-out and one busy report.
TEST_F(MatrixPageTest, ASwitchAnsweredLateOrTwiceEndsOnce) {
    struct Case {
        const char* name;
        bool late;
        std::vector<std::int64_t> sentAt;  // after the click
    };
    const Case cases[] = {{"answered after the retry", true, {0, 3000}}, {"answered twice", false, {0}}};
    for (const bool tcp : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tcp ? "TCP, " : "serial, ") + c.name);
            page.reset();
            device.Faults() = {};
            tcp ? ShowOnTcp() : ShowOnSerial();
            (c.late ? device.Faults().lateFor : device.Faults().doubledFor) = {command::kSwitch};
            trace.Clear();
            const std::int64_t t0 = loop.NowMs();
            ClickInput('C', 2);
            loop.RunFor(12000);
            std::vector<std::int64_t> sentAt;
            for (std::int64_t t : SentTimes(SwitchCommand(2, 3))) sentAt.push_back(t - t0);
            EXPECT_EQ(sentAt, c.sentAt) << trace.Dump();
            EXPECT_TRUE(Notices().empty());
            EXPECT_EQ(CheckedInputs('C'), "2");
            EXPECT_EQ(device.State().routing[2], 2);
            EXPECT_EQ(page->matrixBusy, 0);
            EXPECT_EQ(Times(TraceKind::PageBusy).size(), 1u);
        }
}

}  // namespace
}  // namespace mc::test
