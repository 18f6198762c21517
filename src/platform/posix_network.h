#pragma once
// Real sockets: non-blocking POSIX TCP clients and UDP endpoints watched by the event loop.
// Readiness reaches the owner window as its registered message, one notification at a
// time: after FD_READ the next one comes only once the owner has received again, so an
// owner that leaves bytes unread is not flooded. The peer's close arrives as FD_CLOSE
// once every byte before it has been read.

#include "platform/socket.h"

namespace mc {

class EventLoop;

class PosixNetwork : public Network {
public:
    explicit PosixNetwork(EventLoop& loop) : loop_(loop) {}
    std::unique_ptr<TcpSocket> CreateTcp() override;
    std::unique_ptr<UdpSocket> CreateUdp() override;

private:
    EventLoop& loop_;
};

}  // namespace mc
