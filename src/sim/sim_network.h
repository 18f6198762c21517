#pragma once
// A simulated LAN for virtual-time tests: TCP sockets that reach the switchers registered
// here on port 8000 (at the address each device's state names), and UDP endpoints with
// broadcast among the endpoints and devices, where a device answers the search on port
// 30600 and a network configuration addressed to its MAC on port 30601 (taking the new
// address and MAC at once). As on a real LAN the sender of a broadcast receives it too. Every packet takes
// kLatencyMs; a device's network faults (DeviceFaults) split its TCP replies, hold them to
// arrive with the next, or complete a connect late. Socket events reach the owner as its
// message, lParam MakeLParam(event, error), errors as errno values. Devices must outlive the
// network; sockets may outlive it.

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/socket.h"
#include "sim/matrix_device.h"

namespace mc::sim {

class SimNetwork : public Network {
public:
    static constexpr int kLatencyMs = 1;

    explicit SimNetwork(EventLoop& loop);
    ~SimNetwork() override;

    // The device is reachable at the IPv4 address of its state (looked up at each packet).
    void AddDevice(MatrixDevice& device);
    // While set, CreateTcp and CreateUdp fail (return null), as a system out of sockets.
    void FailSocketCreation(bool fail);

    std::unique_ptr<TcpSocket> CreateTcp() override;
    std::unique_ptr<UdpSocket> CreateUdp() override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace mc::sim
