#include "platform/net_interfaces.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

#include "platform/socket_address.h"
#include "platform/win32/wide_text.h"

namespace mc {

namespace {

std::string AddressText(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

// The broadcast address of an address's network: every host bit set. None for a single
// host (a /32).
std::string BroadcastOf(in_addr address, ULONG prefixLength) {
    if (prefixLength >= 32) return "";
    const std::uint32_t hostBits = prefixLength == 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> prefixLength);
    return AddressText(in_addr{.S_un = {.S_addr = address.s_addr | htonl(hostBits)}});
}

}  // namespace

std::vector<InterfaceAddress> SystemNetInterfaces::Ipv4Interfaces() const {
    std::vector<InterfaceAddress> out;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (status != NO_ERROR) return out;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr; a = a->Next) {
        const bool loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
            const in_addr address = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr)->sin_addr;
            InterfaceAddress entry;
            entry.name = a->FriendlyName != nullptr ? Narrow(a->FriendlyName) : a->AdapterName;
            entry.up = a->OperStatus == IfOperStatusUp;
            entry.canBroadcast = !loopback;
            entry.address = AddressText(address);
            if (entry.canBroadcast) entry.broadcast = BroadcastOf(address, u->OnLinkPrefixLength);
            out.push_back(std::move(entry));
        }
    }
    return out;
}

// Connecting a datagram socket only asks the routing table; nothing is sent.
std::string SystemNetInterfaces::LimitedBroadcastSource() const {
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket == INVALID_SOCKET) return "";
    BOOL on = TRUE;
    const sockaddr_in to = Ipv4Address(INADDR_BROADCAST, 9);
    sockaddr_in from{};
    int length = sizeof from;
    const bool routed =
        ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0 &&
        ::connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&from), &length) == 0;
    ::closesocket(socket);
    return routed ? AddressText(from.sin_addr) : "";
}

}  // namespace mc
