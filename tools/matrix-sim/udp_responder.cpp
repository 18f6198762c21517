/*
 * Answers datagrams on one bound port. Bind must succeed first: it registers Read with the loop,
 * and Read passes each datagram to the answer function and sends back what that returns, logging
 * both directions under the responder's name.
 */
#include "udp_responder.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mc::simprog {

UdpResponder::~UdpResponder() {
    if (fd_ >= 0) ::close(fd_);
}

bool UdpResponder::Bind(in_addr address, std::uint16_t port, std::string& error) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    const std::string where = "UDP " + std::string(text) + ":" + std::to_string(port);
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    // The option has to be set before bind to have any effect on it. If socket failed, the short
    // circuit skips setsockopt and errno still holds the first error.
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        error = where + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    local.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = errno == EADDRINUSE ? where + " is in use" : where + ": " + std::strerror(errno);
        return false;
    }
    loop_.Watch(fd_, [this] { Read(); });
    return true;
}

void UdpResponder::Read() {
    std::uint8_t buffer[2048];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    // Only errors stop here; a length of 0 is a valid empty datagram and goes to the answer
    // function too.
    if (n < 0) return;
    const std::span<const std::uint8_t> datagram(buffer, static_cast<std::size_t>(n));
    log_.Bytes(loop_.NowUs(), name_, "rx datagram", datagram);
    std::optional<std::vector<std::uint8_t>> reply = answer_(datagram);
    // No value means silence, whereas an empty vector would still be sent, as an empty datagram.
    if (!reply) return;
    log_.Bytes(loop_.NowUs(), name_, "tx datagram", *reply);
    ::sendto(fd_, reply->data(), reply->size(), 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
}

}  // namespace mc::simprog
