#include "qt/test_handle.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace mc::test {

TestHandle::TestHandle() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe(fds), 0);
    handle_ = fds[0];
    other_ = fds[1];
}

TestHandle::~TestHandle() {
    ::close(static_cast<int>(handle_));
    ::close(static_cast<int>(other_));
}

void TestHandle::MakeReadable() { EXPECT_EQ(::write(static_cast<int>(other_), "x", 1), 1); }

void TestHandle::Drain() {
    char c;
    EXPECT_EQ(::read(static_cast<int>(handle_), &c, 1), 1);
}

}  // namespace mc::test
