// A pipe's far end closing: what a descriptor can tell that a Windows event cannot.
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/virtual_event_loop.h"

namespace mc {
namespace {

TEST(PipeHangUp, ACallbackMayUnwatchItselfAndTheHangUpIsReported) {
    VirtualEventLoop loop;
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    int watch = 0;
    int seen = 0;
    watch = loop.WatchHandle(fds[0], true, false, [&](int events) {
        seen = events;
        loop.UnwatchHandle(watch);
    });
    ::close(fds[1]);
    loop.RunUntilIdle();
    EXPECT_EQ(seen, HandleReadable | HandleError);
    ::close(fds[0]);
}

}  // namespace
}  // namespace mc
