#pragma once
// The driver on the machine's own links: the real loop on the wall clock, the system's
// sockets and serial ports, host names resolved by the system. What matrix-ctl and each
// switcher of matrix-server run.

#include <cstdio>

#include "driver/driver.h"
#include "link/system_serial_ports.h"
#include "platform/real_event_loop.h"
#include "platform/system_network.h"

namespace mc::driver {

class RealSession {
public:
    explicit RealSession(NoticeWait notices, std::FILE* frameLog = nullptr, std::FILE* notes = nullptr);

    Driver& Pages() { return driver_; }

private:
    RealEventLoop loop_;
    SystemNetwork network_;
    SystemSerialPorts ports_;
    Driver driver_;
};

}  // namespace mc::driver
