#pragma once
// A handle the loop can watch, made ready by the test: a pipe's read end on POSIX, an event
// object on Windows (posix/, win32/).

#include <cstdint>

#include "platform/event_loop.h"

namespace mc::test {

class TestHandle {
public:
    TestHandle();
    ~TestHandle();
    TestHandle(const TestHandle&) = delete;
    TestHandle& operator=(const TestHandle&) = delete;

    WaitHandle Handle() const { return handle_; }
    void MakeReadable();
    void Drain();  // no longer readable

private:
    WaitHandle handle_ = -1;
    std::intptr_t other_ = -1;  // POSIX: the pipe's write end
};

}  // namespace mc::test
