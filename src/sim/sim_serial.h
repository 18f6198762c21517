#pragma once
// Simulated COM ports with switchers attached, for virtual-time tests. A port with a device
// opens, for one channel at a time. Bytes travel at the line rate (start, data, parity and
// stop bits of the opened settings at the opened baud); the device's replies leave after its
// own delay and reach the owner one at a time as WM_SERIAL_RXCHAR, sent on the loop's
// thread; what arrives while the owner is still handling a byte waits, as in a real port's
// queue. Writes wait in the real channel's queue (SerialWriteQueue) until the reader is free
// to take them, as a reader thread would: once the owner's handler that wrote has returned,
// not before the reader starts, and not while the owner handles a byte. The reader takes all
// that wait, in order, and they leave one after the other as the line frees. Taking a write
// empties the port's input queue, so bytes that arrived but were not handed to the owner
// yet are lost. Closing the port loses the writes. Devices must outlive the ports.

#include <map>
#include <memory>

#include "platform/event_loop.h"
#include "platform/serial.h"
#include "sim/matrix_device.h"
#include "sim/sim_port_watch.h"

namespace mc::sim {

class SimSerialPorts : public SerialPorts {
public:
    explicit SimSerialPorts(EventLoop& loop);
    ~SimSerialPorts() override;

    // Plugs a device in; port watches hear of it.
    void Attach(int comPort, MatrixDevice& device);
    // Pulls the cable: the port's device is gone and the channel holding the port fails, so
    // the failure target gets WM_MAIN_REQUEST 3 (its reader keeps running until stopped).
    // Port watches hear of it.
    void Unplug(int comPort);

    // The reader reads the device's bytes one at a time as they arrive (the default), or
    // each reply in one read once its last byte is in, as a reader that wakes once a reply
    // does: the same bytes at the same end time for a twelfth of the timer events.
    void ReadWholeReplies(bool whole);

    std::unique_ptr<SerialChannel> CreateChannel() override;
    // A port is present while a device is attached to it.
    bool PortPresent(int comPort) const override;
    std::unique_ptr<PortWatch> WatchPorts(EventLoop& loop, PortsChanged changed) override;
    // The port notifications stop working: see SimPortNotifications::Fail.
    void FailPortNotifications() { notifications_.Fail(); }

    struct Core;

private:
    std::shared_ptr<Core> core_;
    SimPortNotifications notifications_;
};

}  // namespace mc::sim
