#include "platform/net_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace mc {

namespace {

in_addr AddressOf(const sockaddr* a) {
    return a != nullptr && a->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(a)->sin_addr : in_addr{};
}

// The interface's broadcast address. An address given without one (as "ip addr add" leaves
// it, and getifaddrs then reports the address itself) has it from its network: the address
// with every host bit set. 0 for a single host.
in_addr BroadcastOf(const ifaddrs& i) {
    const in_addr given = AddressOf(i.ifa_broadaddr);
    const in_addr address = AddressOf(i.ifa_addr), mask = AddressOf(i.ifa_netmask);
    if (given.s_addr != 0 && given.s_addr != address.s_addr) return given;
    if (mask.s_addr == 0xFFFFFFFFu) return in_addr{};
    return in_addr{address.s_addr | ~mask.s_addr};
}

}  // namespace

std::vector<InterfaceAddress> SystemNetInterfaces::Ipv4Interfaces() const {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        InterfaceAddress entry;
        entry.name = i->ifa_name;
        entry.up = (i->ifa_flags & IFF_UP) != 0;
        entry.canBroadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
        if (entry.canBroadcast) {
            const in_addr broadcast = BroadcastOf(*i);
            char text[INET_ADDRSTRLEN] = {};
            if (broadcast.s_addr != 0 && ::inet_ntop(AF_INET, &broadcast, text, sizeof text)) entry.broadcast = text;
        }
        out.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return out;
}

std::vector<std::string> BroadcastTargets(const std::vector<InterfaceAddress>& interfaces) {
    std::vector<std::string> targets{kLimitedBroadcast};
    for (const InterfaceAddress& i : interfaces) {
        if (!i.up || !i.canBroadcast || i.broadcast.empty()) continue;
        if (std::find(targets.begin(), targets.end(), i.broadcast) == targets.end()) targets.push_back(i.broadcast);
    }
    return targets;
}

}  // namespace mc
