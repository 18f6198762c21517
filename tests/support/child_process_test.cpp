// The child processes every process test stands on: what they said and how they ended comes
// back whole, and none outlives its bound.

#include "support/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace mc::test {
namespace {

struct Ran {
    int code = -2;
    std::string out;
    std::string err;
};

Ran RunShell(const std::string& script, int timeoutMs = 5000) {
    Ran ran;
    Pipe out, err;
    ChildProcess child;
    if (!child.Start("sh", {"-c", script}, {.out = out.TakeWriteEnd(), .err = err.TakeWriteEnd()},
                     {{"CHILD_WORD", "passed on"}}))
        return ran;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ReadBothToEnd(out.ReadEnd(), ran.out, err.ReadEnd(), ran.err, deadline);
    ran.code = child.Wait(MsLeft(deadline));
    return ran;
}

TEST(ChildProcess, GivesBackBothStreamsTheExitCodeAndSeesItsEnvironment) {
    const Ran ran = RunShell("echo \"$CHILD_WORD\"; echo oops >&2; exit 3");
    EXPECT_EQ(ran.code, 3);
    EXPECT_EQ(ran.out, "passed on\n");
    EXPECT_EQ(ran.err, "oops\n");
}

TEST(ChildProcess, ReadsBothStreamsSideBySide) {
    // More than a pipe holds on each, one after the other: read one stream to its end before
    // the other, the child would wait on the full pipe until the deadline and be killed.
    const Ran ran = RunShell("head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2; echo done");
    EXPECT_EQ(ran.code, 0);
    EXPECT_EQ(ran.out.size(), 300005u);
    EXPECT_EQ(ran.err.size(), 300000u);
}

TEST(ChildProcess, AProgramThatCannotRunEndsWith127) {
    ChildProcess child;
    ASSERT_TRUE(child.Start("/no/such/program", {}));
    EXPECT_EQ(child.Wait(5000), 127);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, OneThatIgnoresTheSignalIsKilledAtTheBound) {
    Pipe ready;
    ChildProcess child;
    ASSERT_TRUE(child.Start("sh", {"-c", "trap '' TERM; echo ready; exec sleep 30"},
                            {.out = ready.TakeWriteEnd()}));
    std::string said;
    ReadUntil(ready.ReadEnd(), said, Clock::now() + std::chrono::seconds(5),
              [&] { return said.find('\n') != std::string::npos; });
    ASSERT_EQ(said, "ready\n");
    const pid_t pid = child.Pid();
    EXPECT_EQ(child.Stop(SIGTERM, 100), -1);
    EXPECT_FALSE(child.Running());
    EXPECT_NE(::kill(pid, 0), 0);  // reaped: no such process any more
}

}  // namespace
}  // namespace mc::test
