#include "test_signal.h"

#include <fcntl.h>
#include <unistd.h>

namespace mc {

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        if (::pipe(fds) == 0) ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
};

}  // namespace

TestSignal::TestSignal() {
    const Pipe pipe;
    ready_ = pipe.fds[0];
    raise_ = pipe.fds[1];
}

TestSignal::~TestSignal() {
    ::close(static_cast<int>(ready_));
    ::close(static_cast<int>(raise_));
}

void TestSignal::Raise() { (void)!::write(static_cast<int>(raise_), "x", 1); }

bool TestSignal::Take() {
    char byte = 0;
    return ::read(static_cast<int>(ready_), &byte, 1) == 1;
}

}  // namespace mc
