#pragma once
// BSD sockets as platform/socket_address.cpp uses them: the portable socket code includes
// this header by its bare name, and the build puts the system's folder on its path.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace mc {

using SocketLength = socklen_t;

// Sockets need no start on POSIX.
inline void StartSockets() {}

inline std::string ResolverErrorText(int error) { return ::gai_strerror(error); }

}  // namespace mc
