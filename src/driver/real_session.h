#pragma once
// The driver on the machine's own links: the real loop on the wall clock, the system's
// sockets and serial ports, host names resolved by the system. What matrix-ctl and each
// switcher of matrix-server run.

#include <cstdio>

#include "driver/driver.h"
#include "link/posix_serial_ports.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"

namespace mc::driver {

class RealSession {
public:
    explicit RealSession(NoticeWait notices, std::FILE* frameLog = nullptr, std::FILE* notes = nullptr);

    Driver& Pages() { return driver_; }

private:
    RealEventLoop loop_;
    PosixNetwork network_;
    PosixSerialPorts ports_;
    Driver driver_;
};

// The address a name stands for, as the system's resolver gives it first; an address stays
// itself.
std::optional<std::string> ResolveHost(const std::string& host, std::string& reason);

}  // namespace mc::driver
