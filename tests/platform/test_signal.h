#pragma once
// A handle the event loop can wait on, raised and taken by the test: a pipe on POSIX (ready
// while a byte is in it), a manual-reset event on Windows (ready while set).

#include "platform/event_loop.h"

namespace mc {

class TestSignal {
public:
    TestSignal();
    ~TestSignal();
    TestSignal(const TestSignal&) = delete;
    TestSignal& operator=(const TestSignal&) = delete;

    WaitHandle Handle() const { return ready_; }
    // Any thread: the handle becomes ready.
    void Raise();
    // The handle stops being ready; false when it was not.
    bool Take();

private:
    WaitHandle ready_;
    WaitHandle raise_;  // POSIX: the pipe's writing end
};

}  // namespace mc
