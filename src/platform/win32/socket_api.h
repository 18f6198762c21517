#pragma once
// Winsock as platform/socket_address.cpp uses it: the portable socket code includes this
// header by its bare name, and the build puts the system's folder on its path.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/system_error.h"

namespace mc {

using SocketLength = int;

// Winsock, started once for the process before its first call.
inline void StartSockets() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

inline std::string ResolverErrorText(int error) { return SystemErrorText(error); }

}  // namespace mc
