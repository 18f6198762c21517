// A session runs the pages as the window does: a notice lasts its time whatever came before,
// and each command ends in the outcome the program gives.

#include <set>

#include "app/notices.h"
#include "driver_fixture.h"

namespace mc::test {
namespace {

using driver::OutcomeKind;

class SessionBoxes : public DriverFixture {};

TEST_F(SessionBoxes, ANoticeLastsItsTimeInEveryCommandAfterOneThatEndedInANotice) {
    device.Faults().silentFor = {command::kSwitch};
    const driver::Outcome timedOut = Run({"route", "2", "C"});
    EXPECT_EQ(timedOut.kind, OutcomeKind::TimedOut);
    EXPECT_EQ(timedOut.notice, kTimeOut);
    EXPECT_EQ(timedOut.Text(), "Time out! (the switch of input 2 to output C)");

    device.Faults().silentFor.clear();
    EXPECT_EQ(Run({"edid", "set", "1"}, {{"--input", "2"}}).kind, OutcomeKind::Done);
    EXPECT_EQ(Run({"edid", "set", "3"}, {{"--input", "all"}}).kind, OutcomeKind::Done);
    EXPECT_EQ(NoticeTimes("Set successfully!"), (std::vector<std::int64_t>{kNoticeMs, kNoticeMs})) << trace.Dump();
    EXPECT_TRUE(loop.Problems().empty());
}

TEST_F(SessionBoxes, EachOutcomeIsTheProgramsOwnValueWithTheNoticeBesideIt) {
    struct Case {
        const char* name;
        std::set<CommandKey> standby;
        std::set<CommandKey> silent;
        std::vector<std::string> words;
        OutcomeKind kind;
        const char* notice;
    };
    const Case cases[] = {
        {"done", {}, {}, {"route", "1", "A"}, OutcomeKind::Done, ""},
        {"time-out", {}, {command::kSwitch}, {"route", "1", "B"}, OutcomeKind::TimedOut, kTimeOut},
        {"standby", {command::kEdidSetModeOne}, {}, {"edid", "set", "2"}, OutcomeKind::Standby, kStandby},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Faults().standbyFor = c.standby;
        device.Faults().silentFor = c.silent;
        const driver::Outcome outcome =
            c.words.front() == "edid" ? Run(c.words, {{"--input", "1"}}) : Run(c.words);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.Text();
        EXPECT_EQ(outcome.notice, c.notice);
    }
}

TEST_F(SessionBoxes, ASerialPortBackReopensOnTheVeryNextCommand) {
    ASSERT_EQ(Run({"route", "1", "A"}).kind, OutcomeKind::Done);
    ports.Unplug(kDevicePort);
    const driver::Outcome lost = Run({"route", "2", "A"});
    EXPECT_TRUE(lost.kind == OutcomeKind::LinkLost || lost.kind == OutcomeKind::NoLink) << lost.Text();
    ports.Attach(kDevicePort, device);
    const driver::Outcome back = Run({"route", "3", "A"});
    EXPECT_EQ(back.kind, OutcomeKind::Done) << back.Text() << "\n" << trace.Dump();
}

// A caller that answers someone hears the outcome as the notice opens; the command itself
// returns once the notice has had its time.
TEST_F(SessionBoxes, TheOutcomeIsHeardAsTheNoticeOpens) {
    ASSERT_EQ(Run({"route", "1", "A"}).kind, OutcomeKind::Done);
    device.Faults().silentFor = {command::kSwitch};
    std::vector<std::pair<std::int64_t, std::string>> heard;
    pages.SetNoticeListener([&](const driver::Outcome& outcome) { heard.emplace_back(loop.NowMs(), outcome.Text()); });
    const std::int64_t start = loop.NowMs();
    EXPECT_EQ(Run({"route", "2", "A"}).kind, OutcomeKind::TimedOut);
    EXPECT_EQ(loop.NowMs() - start, 8000 + kNoticeMs);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first - start, 8000);
    EXPECT_EQ(heard[0].second, "Time out! (the switch of input 2 to output A)");
}

// EDID rows one after the other in one session, each ending in its page's notice, a routing
// and a beep between them: each its own outcome, the refusal with the page's words.
TEST_F(SessionBoxes, ASessionRunsEdidRowsOneAfterTheOther) {
    device.State().outputConnected[2] = false;  // no display on output C
    struct Step {
        std::vector<std::string> words;
        std::map<std::string, std::string> options;
        OutcomeKind kind;
        const char* text;
    };
    const Step steps[] = {
        {{"edid", "copy"}, {{"--output", "A"}, {"--input", "1"}}, OutcomeKind::Done, ""},
        {{"routing"}, {}, OutcomeKind::Done, ""},
        {{"edid", "copy"}, {{"--output", "A"}, {"--input", "1"}}, OutcomeKind::Done, ""},
        {{"edid", "set", "1"}, {{"--input", "2"}}, OutcomeKind::Done, ""},
        {{"beep", "off"}, {}, OutcomeKind::Done, ""},
        {{"edid", "copy"}, {{"--output", "C"}, {"--input", "1"}}, OutcomeKind::Refused, "HDMI OUT C is not connected!"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.words.front() + " " + step.words.back());
        const driver::Outcome outcome = Run(step.words, step.options);
        EXPECT_EQ(outcome.kind, step.kind) << outcome.Text();
        EXPECT_EQ(outcome.notice, step.text);
    }
    EXPECT_EQ(NoticeTimes("Copy successfully!"), (std::vector<std::int64_t>{kNoticeMs, kNoticeMs}));
    EXPECT_FALSE(device.State().keyBeep);
}

// The main window keeps its page while that page's exchange runs: a command never reads a
// page it could not show, it fails with the reason, and the next one runs.
TEST_F(SessionBoxes, ARefusedTabChangeIsAFailureWithItsReason) {
    ASSERT_EQ(Run({"routing"}).kind, OutcomeKind::Done);
    pages.Matrix().matrixBusy = 1;  // as while a switch waits for its reply
    const driver::Outcome refused = Run({"status"});
    EXPECT_EQ(refused.kind, OutcomeKind::Refused);
    EXPECT_EQ(refused.Text(), "the main window did not change its page: another page's exchange is running");
    pages.Matrix().matrixBusy = 0;
    EXPECT_EQ(Run({"status"}).kind, OutcomeKind::Done) << pages.Failure();
}

// A silent switch ends in the page's "Time out!" 8 s after the click, or in the command's own
// bound first; a single command (nothing runs after it) ends as its notice opens.
TEST_F(SessionBoxes, ASilentSwitchEndsInThePagesTimeOutOrInTheCommandsOwnBound) {
    struct Case {
        const char* name;
        driver::NoticeWait notices;
        int boundMs;
        std::int64_t endsAfterMs;
        const char* text;
    };
    const Case cases[] = {
        {"a session", driver::NoticeWait::AsInWindow, 0, 8000 + kNoticeMs, "Time out! (the switch of input 1 to output A)"},
        {"one command", driver::NoticeWait::EndsCommand, 0, 8000, "Time out! (the switch of input 1 to output A)"},
        {"its own bound", driver::NoticeWait::EndsCommand, 1000, 1000, "no outcome within 1 s (--timeout)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver::Driver own(loop, network, ports, c.notices);
        own.BeginCommand(0);
        ASSERT_TRUE(own.EnsureLink(link)) << own.Failure();
        ASSERT_TRUE(own.ShowTab(kTabMatrix));
        own.Settle([&] { return own.Matrix().matrixBusy == 0; }, 10'000);
        device.Faults().silentFor = {command::kSwitch};
        own.BeginCommand(c.boundMs);
        const std::int64_t start = loop.NowMs();
        ctl::CtlArgs args;
        args.words = {"1", "A"};
        ctl::CtlReport report;
        EXPECT_FALSE(ctl::FindCommand({"route"})->run(own, args, report));
        EXPECT_EQ(own.Result().kind, OutcomeKind::TimedOut);
        EXPECT_EQ(own.Failure(), c.text);
        EXPECT_EQ(loop.NowMs() - start, c.endsAfterMs);
        device.Faults().silentFor.clear();
        loop.RunFor(20'000);  // what the command left runs out before the next driver
    }
}

}  // namespace
}  // namespace mc::test
