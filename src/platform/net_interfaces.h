#pragma once
// The machine's IPv4 interfaces, as far as broadcasting goes: a request reaches every LAN the
// machine is on only by sending to each interface's own broadcast address, since the limited
// broadcast 255.255.255.255 leaves by one interface. Sent to both, a device on that
// interface's LAN would hear it twice. The system's list comes from getifaddrs (Windows: GetAdaptersAddresses), and where the
// limited broadcast leaves from from the routing table; tests hand in their own.

#include <string>
#include <vector>

#include "platform/socket.h"

namespace mc {

struct InterfaceAddress {
    std::string name;
    std::string broadcast;  // dotted IPv4; empty when the interface has none
    bool up = false;
    bool canBroadcast = false;
    std::string address;  // dotted IPv4
};

class NetInterfaces {
public:
    virtual ~NetInterfaces() = default;
    virtual std::vector<InterfaceAddress> Ipv4Interfaces() const = 0;
    // The address a datagram to 255.255.255.255 leaves from; empty when it has no route.
    virtual std::string LimitedBroadcastSource() const = 0;
};

// getifaddrs, and the routing table's choice for the limited broadcast (asked without sending).
class SystemNetInterfaces : public NetInterfaces {
public:
    std::vector<InterfaceAddress> Ipv4Interfaces() const override;
    std::string LimitedBroadcastSource() const override;
};

// Where a broadcast to every LAN goes, once a LAN: 255.255.255.255 first (it reaches a device
// whatever its address, on the LAN of the interface it leaves by, whose address is
// `limitedSource`), then the broadcast address of each other interface that is up and can
// broadcast, each address once. Without a route for the limited broadcast, the interfaces'
// addresses alone.
std::vector<std::string> BroadcastTargets(const std::vector<InterfaceAddress>& interfaces,
                                          const std::string& limitedSource);

}  // namespace mc
