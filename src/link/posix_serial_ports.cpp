#include "link/posix_serial_ports.h"

#include "link/serial_channel.h"

namespace mc {

std::unique_ptr<SerialChannel> PosixSerialPorts::CreateChannel() { return std::make_unique<CSerialChannel>(*this); }

}  // namespace mc
