#pragma once
// The machine's IPv4 interfaces, as far as broadcasting goes: a search reaches every LAN the
// machine is on only by sending to each interface's own broadcast address, since the limited
// broadcast 255.255.255.255 leaves by one interface. The system's list comes from
// getifaddrs; tests hand in a list of their own.

#include <string>
#include <vector>

#include "platform/socket.h"

namespace mc {

struct InterfaceAddress {
    std::string name;
    std::string broadcast;  // dotted IPv4; empty when the interface has none
    bool up = false;
    bool canBroadcast = false;
};

class NetInterfaces {
public:
    virtual ~NetInterfaces() = default;
    virtual std::vector<InterfaceAddress> Ipv4Interfaces() const = 0;
};

// getifaddrs: every IPv4 address of every interface.
class SystemNetInterfaces : public NetInterfaces {
public:
    std::vector<InterfaceAddress> Ipv4Interfaces() const override;
};

// Where a broadcast to every LAN goes: 255.255.255.255 first, then the broadcast address of
// each interface that is up and can broadcast, each address once.
std::vector<std::string> BroadcastTargets(const std::vector<InterfaceAddress>& interfaces);

}  // namespace mc
