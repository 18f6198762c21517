#pragma once
// Simulated COM ports with switchers attached, for virtual-time tests. A port with a device
// opens, for one channel at a time. Bytes travel at the line rate (10 bits per byte at the
// opened baud); the device's replies leave after its own delay and reach the owner one at a
// time as WM_SERIAL_RXCHAR, sent on the loop's thread. A write made while the line is still
// busy waits, and a later write replaces it, as the real channel's single pending write does.
// Writes while the reader is not running are lost. Devices must outlive the ports.

#include <map>
#include <memory>

#include "platform/event_loop.h"
#include "platform/serial.h"
#include "sim/matrix_device.h"

namespace mc::sim {

class SimSerialPorts : public SerialPorts {
public:
    explicit SimSerialPorts(EventLoop& loop);
    ~SimSerialPorts() override;

    void Attach(int comPort, MatrixDevice& device);
    // Pulls the cable: the port's device is gone and the channel holding the port fails, so
    // the failure target gets WM_MAIN_REQUEST 3 (its reader keeps running until stopped).
    void Unplug(int comPort);

    std::unique_ptr<SerialChannel> CreateChannel() override;
    // A port is present while a device is attached to it.
    bool PortPresent(int comPort) const override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace mc::sim
