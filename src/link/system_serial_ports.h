#pragma once
// The program's serial ports: real CSerialChannel objects on the machine's ports (Linux:
// ttys through the port map; Windows: the COM ports the registry lists).

#include <string>

#include "platform/serial.h"

namespace mc {

class SystemSerialPorts final : public SerialPorts {
public:
    // `sysRoot` is where Linux's tty descriptions are read from (tests give a fake one);
    // Windows has none.
    explicit SystemSerialPorts(std::string sysRoot = "/sys");

    std::unique_ptr<SerialChannel> CreateChannel() override;
    bool PortPresent(int portNumber) const override;
    std::unique_ptr<PortWatch> WatchPorts(EventLoop& loop, PortsChanged changed) override;

private:
    std::string sysRoot_;
};

}  // namespace mc
