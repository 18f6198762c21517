#include "driver/real_session.h"

#include <netdb.h>
#include <sys/socket.h>

#include "platform/socket.h"

namespace mc::driver {

RealSession::RealSession(NoticeWait notices, std::FILE* frameLog, std::FILE* notes)
    : network_(loop_), driver_(loop_, network_, ports_, notices, ResolveHost, frameLog, notes) {}

std::optional<std::string> ResolveHost(const std::string& host, std::string& reason) {
    std::uint32_t v4 = 0;
    if (ParseIpv4(host, v4) || IsIpv6(host)) return host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0) {
        reason = host + ": " + ::gai_strerror(error);
        return std::nullopt;
    }
    char text[NI_MAXHOST] = "";
    const int error = ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (error != 0) {
        reason = host + ": " + ::gai_strerror(error);
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace mc::driver
