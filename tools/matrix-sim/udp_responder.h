#pragma once
// One UDP port of the device (search 30600, network configuration 30601): each datagram
// goes to an answer function, and an answer goes back to the sender alone, never as a
// broadcast.
//
// The port is shared with the program on the same machine. SO_REUSEADDR alone lets both
// bind it; SO_REUSEPORT is left off on purpose: it would put both sockets in one group over
// which the system spreads unicast datagrams, and our answers would often come back to us
// instead of the program. Without it the program's socket, bound after ours, receives them.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "poll_loop.h"
#include "traffic_log.h"

namespace mc::simprog {

class UdpResponder {
public:
    using Answer = std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t>)>;

    UdpResponder(PollLoop& loop, TrafficLog& log, std::string name, Answer answer)
        : loop_(loop), log_(log), name_(std::move(name)), answer_(std::move(answer)) {}
    ~UdpResponder();
    UdpResponder(const UdpResponder&) = delete;
    UdpResponder& operator=(const UdpResponder&) = delete;

    // False with the reason in `error`.
    bool Bind(in_addr address, std::uint16_t port, std::string& error);

private:
    void Read();

    PollLoop& loop_;
    TrafficLog& log_;
    const std::string name_;
    const Answer answer_;
    int fd_ = -1;
};

}  // namespace mc::simprog
