#pragma once
// The device's end of a loopback TCP test: a plain listening socket on port 8000 of an
// address of its own in 127.0.0.0/8 (one per test process, so parallel tests and a
// simulator on 127.0.0.1 never collide), and the connections it accepts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace mc::test {

inline std::string OwnLoopbackAddress() {
    unsigned pid = static_cast<unsigned>(::getpid());
    char text[24];
    std::snprintf(text, sizeof text, "127.77.%u.%u", (pid >> 8) & 0xFF, pid & 0xFF);
    return text;
}

class LoopbackPeer {
public:
    explicit LoopbackPeer(const std::string& ip, std::uint16_t port = 8000) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 4) == 0;
    }
    ~LoopbackPeer() {
        for (int fd : connections_) ::close(fd);
        ::close(fd_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool Listening() const { return listening_; }

    // Takes the next connection, waiting at most a second; later sends go to it.
    bool Accept() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1) return false;
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        connections_.push_back(fd);
        return true;
    }
    bool Send(std::span<const std::uint8_t> bytes) {
        return !connections_.empty() && ::send(connections_.back(), bytes.data(), bytes.size(),
                                               MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void CloseLatest() {
        if (connections_.empty()) return;
        ::close(connections_.back());
        connections_.pop_back();
    }
    int Connection(std::size_t i) const { return connections_.at(i); }

    // True when `fd` has been closed by the other end (waiting at most a second).
    static bool SeesEnd(int fd) {
        pollfd p{fd, POLLIN, 0};
        std::uint8_t byte = 0;
        return ::poll(&p, 1, 1000) == 1 && ::recv(fd, &byte, 1, 0) == 0;
    }

private:
    int fd_ = -1;
    std::vector<int> connections_;
    bool listening_ = false;
};

}  // namespace mc::test
