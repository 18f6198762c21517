#include "link/system_serial_ports.h"

#include <utility>

#include "link/serial_channel.h"
#include "platform/win32/serial_comm.h"

namespace mc {

SystemSerialPorts::SystemSerialPorts(std::string sysRoot) : sysRoot_(std::move(sysRoot)) {}

std::unique_ptr<SerialChannel> SystemSerialPorts::CreateChannel() { return std::make_unique<CSerialChannel>(*this); }

bool SystemSerialPorts::PortPresent(int portNumber) const { return ListedComPorts().contains(portNumber); }

std::unique_ptr<PortWatch> SystemSerialPorts::WatchPorts(EventLoop& loop, PortsChanged changed) {
    return WatchSystemPorts(loop, std::move(changed));
}

}  // namespace mc
