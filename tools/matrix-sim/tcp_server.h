#pragma once
// The TCP side: one connection at a time; a new connection replaces the one before, as on
// the device. Replies leave after the device's delay, on the connection they belong to, and
// travel split or coalesced as the network faults say.

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "device_host.h"
#include "poll_loop.h"
#include "sim/tcp_reply_shaper.h"
#include "traffic_log.h"

namespace mc::simprog {

class TcpServer {
public:
    TcpServer(PollLoop& loop, DeviceHost& host, TrafficLog& log) : loop_(loop), host_(host), log_(log) {}
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // False with the reason in `error`, e.g. "127.0.0.1:8000 is in use".
    bool Listen(const sockaddr_in& address, std::string& error);
    // The port listened on (the one the system chose when asked for port 0).
    std::uint16_t Port() const { return port_; }

private:
    void Accept();
    void Read();
    void Send(std::uint64_t connection, std::vector<std::uint8_t> reply);
    void Write(const std::vector<sim::TcpWrite>& writes);
    void Close(const char* why);

    PollLoop& loop_;
    DeviceHost& host_;
    TrafficLog& log_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    int connection_ = -1;
    int watch_ = 0;
    std::uint64_t generation_ = 0;  // which connection a queued reply belongs to
    sim::TcpReplyShaper shaper_;
    int writesDue_ = 0;             // shaped writes of this connection not sent yet
    bool hangUpWhenSent_ = false;   // the drop fault waits for them
};

}  // namespace mc::simprog
