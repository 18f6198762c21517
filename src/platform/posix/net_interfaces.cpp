#include "platform/net_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/socket_address.h"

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

std::string AddressText(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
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
        entry.address = AddressText(AddressOf(i->ifa_addr));
        if (entry.canBroadcast) {
            const in_addr broadcast = BroadcastOf(*i);
            if (broadcast.s_addr != 0) entry.broadcast = AddressText(broadcast);
        }
        out.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return out;
}

// Connecting a datagram socket only asks the routing table; nothing is sent.
std::string SystemNetInterfaces::LimitedBroadcastSource() const {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    int on = 1;
    const sockaddr_in to = Ipv4Address(INADDR_BROADCAST, 9);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const bool routed = ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
                        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length) == 0;
    ::close(fd);
    return routed ? AddressText(from.sin_addr) : "";
}

}  // namespace mc
