#include "platform/socket_address.h"

#include <cstring>

#include "platform/socket.h"
#include "platform/system_network.h"

namespace mc {

sockaddr_in Ipv4Address(std::uint32_t hostOrder, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostOrder);
    return address;
}

std::optional<ConnectAddress> ConnectAddressOf(const std::string& text, std::uint16_t port) {
    ConnectAddress to;
    if (std::uint32_t v4 = 0; ParseIpv4(text, v4)) {
        const sockaddr_in address = Ipv4Address(v4, port);
        std::memcpy(&to.storage, &address, sizeof address);
        to.size = sizeof address;
        return to;
    }
    sockaddr_in6 address{};
    StartSockets();
    if (::inet_pton(AF_INET6, text.c_str(), &address.sin6_addr) != 1) return std::nullopt;
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    std::memcpy(&to.storage, &address, sizeof address);
    to.size = sizeof address;
    to.family = AF_INET6;
    return to;
}

bool IsIpv6(const std::string& text) {
    StartSockets();
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

std::optional<std::string> ResolveHost(const std::string& host, std::string& reason) {
    StartSockets();
    std::uint32_t v4 = 0;
    if (ParseIpv4(host, v4) || IsIpv6(host)) return host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0) {
        reason = host + ": " + ResolverErrorText(error);
        return std::nullopt;
    }
    char text[NI_MAXHOST] = "";
    const int error = ::getnameinfo(found->ai_addr, static_cast<SocketLength>(found->ai_addrlen), text, sizeof text,
                                    nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (error != 0) {
        reason = host + ": " + ResolverErrorText(error);
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace mc
