#pragma once
// Real sockets: non-blocking TCP clients and UDP endpoints watched by the event loop (POSIX
// sockets, or Winsock with its events; platform/posix, platform/win32).
// Readiness reaches the owner window as its registered message, one notification at a
// time: after kSocketRead the next one comes only once the owner has received again, so an
// owner that leaves bytes unread is not flooded. The peer's close arrives as kSocketClose
// once every byte before it has been read.

#include <optional>
#include <string>

#include "platform/net_interfaces.h"
#include "platform/socket.h"

namespace mc {

class EventLoop;

class SystemNetwork : public Network {
public:
    // `interfaces` (the system's when null) must outlive the network.
    explicit SystemNetwork(EventLoop& loop, const NetInterfaces* interfaces = nullptr);
    std::unique_ptr<TcpSocket> CreateTcp() override;
    std::unique_ptr<UdpSocket> CreateUdp() override;
    // 255.255.255.255 and the broadcast address of every interface that is up, asked anew
    // each time: links come and go while the program runs.
    std::vector<std::string> BroadcastAddresses() const override;

private:
    EventLoop& loop_;
    const NetInterfaces& interfaces_;
};

// The address `host` stands for, as the system's resolver gives it first; an address stays
// itself. Nothing, with the reason in `reason`, when it cannot be found.
std::optional<std::string> ResolveHost(const std::string& host, std::string& reason);

}  // namespace mc
