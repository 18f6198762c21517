// Device settings: check boxes that follow the device's acknowledgements, and the factory
// reset sequence.

#include "app/notice_dlg.h"
#include "app/wait_dlg.h"
#include "general_fixture.h"

namespace mc::test {
namespace {

TEST_F(GeneralPageTest, BeepBoxChangesOnlyWhenTheDeviceAcknowledges) {
    // Starting with the beep off leaves the box clear after the connect's query, so the first
    // click below has to ask for on.
    device.State().keyBeep = false;
    ConnectSerial();
    ASSERT_FALSE(page->IsChecked(kBeepCheck));
    trace.Clear();

    page->Click(kBeepCheck);
    loop.RunUntilIdle();  // the serial reader takes the write
    // The command is out but its reply is not in yet. The box shows what the device has confirmed,
    // so it must not change on the click alone.
    EXPECT_FALSE(page->IsChecked(kBeepCheck));
    EXPECT_EQ(SentCommands(), std::vector<std::string>{"06 01 0F 00 00"});
    loop.RunFor(100);
    EXPECT_TRUE(page->IsChecked(kBeepCheck));
    EXPECT_TRUE(device.State().keyBeep);

    page->Click(kBeepCheck);
    loop.RunUntilIdle();
    // The box is ticked now, so the page asks for the opposite: F0 for off where the first click
    // sent 0F for on.
    EXPECT_EQ(SentCommands().back(), "06 01 F0 00 00");
    loop.RunFor(100);
    EXPECT_FALSE(page->IsChecked(kBeepCheck));
}

// The beep box takes the state its click asked for, once the device acknowledges it with
// result 0; an acknowledgement no click waits for (stray, doubled, late) changes no box.
TEST_F(GeneralPageTest, AcknowledgementsSetTheirBoxOnlyWhenAskedAndWithResultZero) {
    struct Case {
        const char* name;
        int box;
        bool clicked;
        std::vector<CommandFrame> replies;
        bool checked;
    };
    const CommandFrame beepAck = BuildFrame(command::kSetBeep);
    const std::vector<Case> cases = {
        {"beep ack", kBeepCheck, true, {beepAck}, true},
        {"beep ack, byte 6 not 0", kBeepCheck, true, {BuildFrame(command::kSetBeep, {.p3 = 0x01})}, false},
        {"beep ack doubled", kBeepCheck, true, {beepAck, beepAck}, true},
        {"beep ack with no click", kBeepCheck, false, {beepAck}, false},
        {"IR ack with no click", kIrCheck, false, {BuildFrame(command::kSetIr)}, false},
    };
    device.Faults().silentFor = {command::kSetBeep, command::kSetIr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.State().keyBeep = false;
        device.State().irControl = false;
        ConnectSerial();
        page->CheckItem(kIrCheck, kUnchecked);
        if (c.clicked) page->Click(c.box);
        loop.RunFor(100);
        for (const CommandFrame& reply : c.replies) Receive(reply);
        EXPECT_EQ(page->IsChecked(c.box), c.checked);
    }
}

// Off, then on, every acknowledgement doubled: the box follows each click and the device
// ends on, as the box says.
TEST_F(GeneralPageTest, DoubledAcknowledgementsOfOffThenOn) {
    device.State().keyBeep = true;
    device.Faults().doubledFor = {command::kSetBeep};
    ConnectSerial();
    ASSERT_TRUE(page->IsChecked(kBeepCheck));
    page->Click(kBeepCheck);
    loop.RunFor(500);
    EXPECT_FALSE(page->IsChecked(kBeepCheck));
    EXPECT_FALSE(device.State().keyBeep);
    page->Click(kBeepCheck);
    loop.RunFor(500);
    EXPECT_TRUE(page->IsChecked(kBeepCheck));
    EXPECT_TRUE(device.State().keyBeep);
    EXPECT_EQ(SentCommands().size(), 3u) << "the connect's state query and one set each";
}

// A state answer counts only with its checksum right: a garbled one leaves the box, and the
// page says it does not know the device's key beep.
TEST_F(GeneralPageTest, AGarbledBeepStateIsNoAnswer) {
    device.Faults().wrongChecksumFor = {command::kBeepState};
    device.State().keyBeep = true;
    ConnectSerial();
    loop.RunFor(500);
    EXPECT_FALSE(page->IsChecked(kBeepCheck));
    EXPECT_FALSE(page->BeepStateKnown());
    device.Faults().wrongChecksumFor.clear();
    page->Click(kSerialConnect);  // disconnect, and connect again
    ConnectSerial();
    loop.RunFor(500);
    EXPECT_TRUE(page->IsChecked(kBeepCheck));
    EXPECT_TRUE(page->BeepStateKnown());
}

TEST_F(GeneralPageTest, SettingWithoutALinkSaysSoAndSendsNothing) {
    OpenPage();
    page->Click(kBeepCheck);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Open COM failed!"});
    // The link mode picks the wording: the serial message before this click, the TCP one after it.
    // The trace is not cleared in between, so the second check lists both notices.
    page->Click(kTcpModeRadio);
    page->Click(kFactoryReset);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"Open COM failed!", "Connect to Matrix failed!"}));
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_FALSE(page->IsChecked(kBeepCheck));
}

// Records when the beep box gets checked, so that the test can place it in the trace.
class BeepWatcher : public WindowObserver {
public:
    explicit BeepWatcher(Trace& trace) : trace_(trace) {}
    // Asking for the box's state keeps only changes that leave it ticked. The note gets its time
    // from the trace, which lets the test compare it with the notice's times.
    void ControlChanged(Window& window, int id, ControlChange change) override {
        if (id == kBeepCheck && change == ControlChange::Check && window.IsChecked(id))
            trace_.Record(TraceKind::Note, "beep checked");
    }
    void WindowShown(Window&, bool) override {}

private:
    // Not owned: the trace has to outlive the watcher. Here it belongs to the fixture, while the
    // watcher is local to a test.
    Trace& trace_;
};

TEST_F(GeneralPageTest, FactoryResetRunsItsStepsAndChecksBeepAfterTheNotice) {
    device.State().keyBeep = false;
    // Both settings start away from their values after a reset, so the checks at the end see a
    // real change: output 1 goes from 4 to 1 and output 4 from 1 to 4.
    device.State().routing = {4, 3, 2, 1, 1, 1, 1, 1};
    ConnectSerial();
    BeepWatcher watcher(trace);
    page->SetObserver(&watcher);
    trace.Clear();

    page->Click(kFactoryReset);  // returns when the wait box has closed

    // Four routing commands give each port its own number, two commands from group 03 follow, and
    // switching the beep on comes last.
    EXPECT_EQ(SentCommands(), (std::vector<std::string>{"02 03 01 00 01", "02 03 02 00 02", "02 03 03 00 03",
                                                        "02 03 04 00 04", "03 08 F0 00 00", "03 01 04 F0 00",
                                                        "06 01 0F 00 00"}))
        << trace.Dump();
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Setting . . ."), std::vector<std::int64_t>{SentFrames()[0].timeMs});
    EXPECT_EQ(Notices(), std::vector<std::string>{"Set successfully!"});
    const std::int64_t notice = Times(TraceKind::NoticeOpened)[0];
    // The wait box closes at the moment the notice opens, and the beep box is ticked only when the
    // notice closes 1500 ms later, not when the last command is answered.
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{notice + 1500});
    EXPECT_EQ(Times(TraceKind::Note, "beep checked"), std::vector<std::int64_t>{notice + 1500});
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{notice});
    EXPECT_EQ(page->ResetRunning(), 0);
    EXPECT_EQ(device.State().routing[0], 1);
    EXPECT_EQ(device.State().routing[3], 4);
    for (int id = 100; id <= 122; ++id) EXPECT_FALSE(page->TimerArmed(id)) << "timer " << id;
    // The watcher is a local object and the page lives on in the fixture, so the page must let go
    // of it before the test returns.
    page->SetObserver(nullptr);
}

TEST_F(GeneralPageTest, FactoryResetOnASilentDeviceTimesOutAtStepOne) {
    ConnectSerial();
    // The count includes frames already answered. The connect's beep query uses up the one reply,
    // so the first reset command meets silence.
    device.Faults().silentAfterFrames = 1;  // the beep query only
    trace.Clear();
    // Half way through the "Time out!" notice the wait box must be gone from the screen,
    // not just asked to close.
    bool probed = false;
    // Scheduled before the click, which returns only after the sequence has ended. With the notice
    // open from about 10000 to 11000 ms, 10500 falls in its middle.
    loop.Schedule(loop.NowMs() + 10500, [&] {
        probed = true;
        EXPECT_TRUE(boxes.Notice().IsVisible());
        EXPECT_FALSE(boxes.Wait().IsVisible());
    });

    page->Click(kFactoryReset);
    // Without this check the test would pass even if the probe had never run.
    EXPECT_TRUE(probed);

    const std::vector<std::int64_t> step1 = SentTimes("02 03 01 00 01");
    ASSERT_EQ(step1.size(), 2u) << trace.Dump();
    EXPECT_EQ(step1[1] - step1[0], 5000);
    // Both frames are step one: sent at 0, repeated at 5000 and given up at 10000 ms. A reset that
    // gets no answer must not go on to step two.
    EXPECT_EQ(SentCommands().size(), 2u);
    EXPECT_EQ(Times(TraceKind::WaitClosed), std::vector<std::int64_t>{step1[0] + 10000});
    EXPECT_EQ(Times(TraceKind::NoticeOpened, "Time out!"), std::vector<std::int64_t>{step1[0] + 10000});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{step1[0] + 11000});
    EXPECT_EQ(page->ResetRunning(), 0);
}

// Standby stops only the page's timers below 80: the reset goes on underneath.
TEST_F(GeneralPageTest, StandbyDuringAResetLeavesTheResetRunning) {
    // With 200 ms per reply, the standby report at 100 ms arrives while the first step is still
    // waiting for its answer.
    device.Faults().replyLatencyMs = 200;
    ConnectSerial();
    trace.Clear();
    loop.Schedule(loop.NowMs() + 100, [&] { Receive(BuildFrame({0x88, 0x88})); });

    page->Click(kFactoryReset);
    // Seven steps at 200 ms latency take about 1400 ms in waiting for replies, so this leaves
    // ample time for the reset to finish.
    loop.RunFor(5000);

    // The standby notice is still open when the reset ends, so it only takes the new text.
    EXPECT_EQ(Notices(), std::vector<std::string>{"Matrix is in standby mode!"});
    // Seven is the full number of reset commands, so no step was lost to the standby report.
    EXPECT_EQ(SentCommands().size(), 7u) << trace.Dump();
    EXPECT_EQ(page->ResetRunning(), 0);
    EXPECT_TRUE(page->IsChecked(kBeepCheck));
}

}  // namespace
}  // namespace mc::test
