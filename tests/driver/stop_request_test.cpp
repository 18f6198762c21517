// A stop request ends the command in flight within one turn of the loop, whatever it waits
// for: a reply from a silent device, or the nested loop of a box.

#include "driver_fixture.h"

namespace mc::test {
namespace {

using driver::OutcomeKind;

class StopRequest : public DriverFixture {};

TEST_F(StopRequest, EndsAWaitOnASilentDeviceAtOnceWithStopped) {
    ASSERT_EQ(Run({"route", "1", "A"}).kind, OutcomeKind::Done);
    device.Faults().silentFor = {command::kSwitch};
    struct Case {
        const char* name;
        std::int64_t afterMs;  // the switch goes out at once; the page's retry at 3000 ms
        bool wholeSession;
    };
    for (const Case& c : {Case{"before the retry", 500, false}, Case{"after the retry", 4000, false},
                          Case{"the whole session", 100, true}}) {
        SCOPED_TRACE(c.name);
        const std::int64_t stopAt = loop.NowMs() + c.afterMs;
        loop.Schedule(stopAt, [&] {
            if (c.wholeSession) pages.RequestStop();
            else pages.StopCommand();
        });
        const driver::Outcome stopped = Run({"route", "2", "B"});
        EXPECT_EQ(stopped.kind, OutcomeKind::Stopped) << stopped.Text();
        EXPECT_EQ(loop.NowMs(), stopAt);
        // Only a stop of the whole session holds for the commands after it.
        device.Faults().silentFor.clear();
        EXPECT_EQ(Run({"route", "3", "C"}).kind, c.wholeSession ? OutcomeKind::Stopped : OutcomeKind::Done);
        device.Faults().silentFor = {command::kSwitch};
    }
}

}  // namespace
}  // namespace mc::test
