#include <cstdio>

#include "support/loopback_peer.h"
#include "support/test_files.h"

namespace mc::test {

// 127.77.x.y from the process's number: one address a test process, on either system.
std::string OwnLoopbackAddress() {
    const unsigned pid = TestProcessId();
    char text[24];
    std::snprintf(text, sizeof text, "127.77.%u.%u", (pid >> 8) & 0xFF, pid & 0xFF);
    return text;
}

}  // namespace mc::test
