#pragma once
// The program's serial ports: real CSerialChannel objects on the machine's ttys.

#include <string>

#include "platform/port_presence.h"
#include "platform/serial.h"

namespace mc {

class PosixSerialPorts final : public SerialPorts {
public:
    // `sysRoot` is where the kernel's tty descriptions are read from (tests give a fake one).
    explicit PosixSerialPorts(std::string sysRoot = kSysRoot);

    std::unique_ptr<SerialChannel> CreateChannel() override;
    bool PortPresent(int portNumber) const override;
    std::unique_ptr<PortWatch> WatchPorts(EventLoop& loop, PortsChanged changed) override;

private:
    std::string sysRoot_;
};

}  // namespace mc
