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

}  // namespace
}  // namespace mc::test
