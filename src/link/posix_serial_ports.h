#pragma once
// The program's serial ports: real CSerialChannel objects on the machine's ttys.

#include "platform/serial.h"

namespace mc {

class PosixSerialPorts final : public SerialPorts {
public:
    std::unique_ptr<SerialChannel> CreateChannel() override;
};

}  // namespace mc
