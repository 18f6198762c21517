#pragma once
// The device's end of a loopback TCP test: a plain listening socket on port 8000 of an
// address of its own in 127.0.0.0/8 (one per test process, so parallel tests and a
// simulator on 127.0.0.1 never collide), and the connections it accepts. The system's
// sockets are in support/posix and support/win32.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mc::test {

std::string OwnLoopbackAddress();

class LoopbackPeer {
public:
    explicit LoopbackPeer(const std::string& ip, std::uint16_t port = 8000);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool Listening() const { return listening_; }

    // Takes the next connection, waiting at most a second; later sends go to it.
    bool Accept();
    bool Send(std::span<const std::uint8_t> bytes);
    void CloseLatest();
    // True when the other end has closed connection `i` (waiting at most a second).
    bool SeesEnd(std::size_t i) const;

private:
    std::intptr_t listener_ = -1;
    std::vector<std::intptr_t> connections_;
    bool listening_ = false;
};

}  // namespace mc::test
