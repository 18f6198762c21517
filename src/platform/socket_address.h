#pragma once
// Socket addresses built the same way on both systems, for the sockets of platform/posix
// and platform/win32 (their system's socket_api.h picked by the build).

#include <cstdint>
#include <optional>
#include <string>

#include "socket_api.h"

namespace mc {

sockaddr_in Ipv4Address(std::uint32_t hostOrder, std::uint16_t port);

// What connect takes for an IPv4 or IPv6 address in text.
struct ConnectAddress {
    sockaddr_storage storage{};
    SocketLength size = 0;
    int family = AF_INET;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// Nothing when `text` is neither kind of address.
std::optional<ConnectAddress> ConnectAddressOf(const std::string& text, std::uint16_t port);

}  // namespace mc
