#include "support/loopback_peer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace mc::test {

namespace {

SOCKET AsSocket(std::intptr_t s) { return static_cast<SOCKET>(s); }

// Whether `s` has something to read within a second.
bool Readable(SOCKET s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval second{1, 0};
    return ::select(0, &set, nullptr, nullptr, &second) == 1;
}

}  // namespace

LoopbackPeer::LoopbackPeer(const std::string& ip, std::uint16_t port) {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    listener_ = static_cast<std::intptr_t>(s);
    BOOL on = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    listening_ = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(s, 4) == 0;
}

LoopbackPeer::~LoopbackPeer() {
    for (std::intptr_t s : connections_) ::closesocket(AsSocket(s));
    ::closesocket(AsSocket(listener_));
    ::WSACleanup();
}

bool LoopbackPeer::Accept() {
    if (!Readable(AsSocket(listener_))) return false;
    const SOCKET s = ::accept(AsSocket(listener_), nullptr, nullptr);
    if (s == INVALID_SOCKET) return false;
    connections_.push_back(static_cast<std::intptr_t>(s));
    return true;
}

bool LoopbackPeer::Send(std::span<const std::uint8_t> bytes) {
    return !connections_.empty() &&
           ::send(AsSocket(connections_.back()), reinterpret_cast<const char*>(bytes.data()),
                  static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

void LoopbackPeer::CloseLatest() {
    if (connections_.empty()) return;
    ::closesocket(AsSocket(connections_.back()));
    connections_.pop_back();
}

bool LoopbackPeer::SeesEnd(std::size_t i) const {
    const SOCKET s = AsSocket(connections_.at(i));
    char byte = 0;
    return Readable(s) && ::recv(s, &byte, 1, 0) == 0;
}

}  // namespace mc::test
