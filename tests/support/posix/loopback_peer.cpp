#include "support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mc::test {

LoopbackPeer::LoopbackPeer(const std::string& ip, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listener_ = fd;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    listening_ = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0;
}

LoopbackPeer::~LoopbackPeer() {
    for (std::intptr_t fd : connections_) ::close(static_cast<int>(fd));
    ::close(static_cast<int>(listener_));
}

bool LoopbackPeer::Accept() {
    pollfd p{static_cast<int>(listener_), POLLIN, 0};
    if (::poll(&p, 1, 1000) != 1) return false;
    const int fd = ::accept4(static_cast<int>(listener_), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    connections_.push_back(fd);
    return true;
}

bool LoopbackPeer::Send(std::span<const std::uint8_t> bytes) {
    return !connections_.empty() && ::send(static_cast<int>(connections_.back()), bytes.data(), bytes.size(),
                                           MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void LoopbackPeer::CloseLatest() {
    if (connections_.empty()) return;
    ::close(static_cast<int>(connections_.back()));
    connections_.pop_back();
}

bool LoopbackPeer::SeesEnd(std::size_t i) const {
    const int fd = static_cast<int>(connections_.at(i));
    pollfd p{fd, POLLIN, 0};
    std::uint8_t byte = 0;
    return ::poll(&p, 1, 1000) == 1 && ::recv(fd, &byte, 1, 0) == 0;
}

}  // namespace mc::test
