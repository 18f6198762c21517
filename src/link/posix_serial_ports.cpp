/*
 * Makes serial channels on the machine's ttys and reports which ports are present or have changed.
 */
#include "link/posix_serial_ports.h"

#include <utility>

#include "link/serial_channel.h"
#include "platform/port_map.h"

namespace mc {

PosixSerialPorts::PosixSerialPorts(std::string sysRoot) : sysRoot_(std::move(sysRoot)) {}

// The channel keeps a reference to this object, which must therefore outlive it.
std::unique_ptr<SerialChannel> PosixSerialPorts::CreateChannel() { return std::make_unique<CSerialChannel>(*this); }

bool PosixSerialPorts::PortPresent(int portNumber) const {
    return DevicePresent(PortDevicePath(portNumber), sysRoot_);
}

std::unique_ptr<PortWatch> PosixSerialPorts::WatchPorts(EventLoop& loop, PortsChanged changed) {
    return WatchPortFolders(loop, std::move(changed));
}

}  // namespace mc
