#include "platform/system_network.h"

#include <unistd.h>

#include <cerrno>

#include "platform/event_loop.h"
#include "platform/socket_address.h"
#include "platform/socket_owner.h"

namespace mc {

namespace {

const NetInterfaces& SystemInterfaces() {
    static const SystemNetInterfaces system;
    return system;
}

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The descriptor, its watch on the loop and the owner's registration: what both kinds of
// socket share. The watch exists only while some readiness is wanted, so a descriptor in
// an error or hang-up state cannot make a level-triggered loop spin.
class WatchedSocket {
public:
    WatchedSocket(EventLoop& loop, int fd) : loop_(loop), fd_(fd), owner_(loop) {}
    ~WatchedSocket() { Close(); }
    WatchedSocket(const WatchedSocket&) = delete;
    WatchedSocket& operator=(const WatchedSocket&) = delete;

    int Fd() const { return fd_; }
    SocketHandle Handle() const { return owner_.Handle(); }
    void Register(Window& owner, MessageId msg, int events) { owner_.Register(owner, msg, events); }
    bool Wants(int event) const { return owner_.Wants(event); }
    void Post(int event, int error) { owner_.Post(event, error); }

    // Watches for exactly this readiness; nothing wanted removes the watch.
    void Watch(bool read, bool write, EventLoop::HandleCallback callback) {
        if (fd_ < 0) return;
        if (!read && !write) {
            if (watchId_ != 0) loop_.UnwatchHandle(watchId_);
            watchId_ = 0;
        } else if (watchId_ != 0) {
            loop_.UpdateHandleWatch(watchId_, read, write);
        } else {
            watchId_ = loop_.WatchHandle(fd_, read, write, std::move(callback));
        }
    }

    // A fresh descriptor of another address family in place of this one, before any
    // connect: sockets are made IPv4 until an IPv6 address is asked for.
    // 0, or the errno of the failed socket().
    int Reopen(int family) {
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return errno;
        Close();
        fd_ = fd;
        return 0;
    }

    void Close() {
        if (fd_ < 0) return;
        if (watchId_ != 0) loop_.UnwatchHandle(watchId_);
        watchId_ = 0;
        ::close(fd_);
        fd_ = -1;
    }

private:
    EventLoop& loop_;
    int fd_;
    SocketOwner owner_;
    int watchId_ = 0;
};

class PosixTcpSocket : public TcpSocket {
public:
    PosixTcpSocket(EventLoop& loop, int fd) : socket_(loop, fd) {}

    SocketHandle Handle() const override { return socket_.Handle(); }

    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        if (socket_.Fd() < 0) return false;
        socket_.Register(owner, msg, events);
        return true;
    }

    void Connect(const std::string& address, std::uint16_t port) override {
        const std::optional<ConnectAddress> to = ConnectAddressOf(address, port);
        if (!to) {
            socket_.Post(kSocketConnect, EADDRNOTAVAIL);
            return;
        }
        if (to->family == AF_INET6) {
            if (const int error = socket_.Reopen(AF_INET6); error != 0) {
                socket_.Post(kSocketConnect, error);
                return;
            }
        }
        if (socket_.Fd() < 0) {
            socket_.Post(kSocketConnect, EADDRNOTAVAIL);
            return;
        }
        if (::connect(socket_.Fd(), to->Get(), to->size) != 0 && errno != EINPROGRESS) {
            socket_.Post(kSocketConnect, errno);
            return;
        }
        // Even a connect that completed at once is reported from the loop, never from here.
        connecting_ = true;
        Rewatch();
    }

    int Send(std::span<const std::uint8_t> bytes) override {
        if (socket_.Fd() < 0) return -1;
        ssize_t n = ::send(socket_.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) return static_cast<int>(n);
        if (WouldBlock(errno) && connected_) {
            writeWanted_ = true;
            Rewatch();
        }
        return -1;
    }

    int Receive(std::span<std::uint8_t> bytes) override {
        if (socket_.Fd() < 0) return -1;
        ssize_t n = ::recv(socket_.Fd(), bytes.data(), bytes.size(), 0);
        if (connected_ && !peerGone_) {
            readWanted_ = true;
            Rewatch();
        }
        return n >= 0 ? static_cast<int>(n) : -1;
    }

    void Close() override { socket_.Close(); }

private:
    void Rewatch() {
        socket_.Watch(readWanted_, connecting_ || writeWanted_,
                      [this](int events) { OnReady(events); });
    }

    void OnReady(int events) {
        if (connecting_) {
            if ((events & (HandleWritable | HandleError)) == 0) return;
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(socket_.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            connecting_ = false;
            connected_ = error == 0;
            readWanted_ = connected_;
            socket_.Post(kSocketConnect, error);
            if (connected_) socket_.Post(kSocketWrite, 0);
            Rewatch();
            return;
        }
        if (readWanted_ && (events & (HandleReadable | HandleError)) != 0) OfferRead();
        if (writeWanted_ && (events & HandleWritable) != 0) {
            writeWanted_ = false;
            socket_.Post(kSocketWrite, 0);
        }
        Rewatch();
    }

    // Data first; the close only once nothing is left before it.
    void OfferRead() {
        std::uint8_t probe = 0;
        ssize_t n = ::recv(socket_.Fd(), &probe, 1, MSG_PEEK);
        if (n < 0 && WouldBlock(errno)) return;
        readWanted_ = false;
        if (n > 0) {
            socket_.Post(kSocketRead, 0);
            return;
        }
        peerGone_ = true;
        writeWanted_ = false;
        socket_.Post(kSocketClose, n == 0 ? 0 : errno);
    }

    WatchedSocket socket_;
    bool connecting_ = false;
    bool connected_ = false;
    bool peerGone_ = false;
    bool readWanted_ = false;
    bool writeWanted_ = false;
};

class PosixUdpSocket : public UdpSocket {
public:
    PosixUdpSocket(EventLoop& loop, int fd) : socket_(loop, fd) {}

    SocketHandle Handle() const override { return socket_.Handle(); }

    bool Bind(const std::string& ipv4, std::uint16_t port) override {
        std::uint32_t address = 0;
        if (socket_.Fd() < 0 || !ParseIpv4(ipv4, address)) return false;
        int on = 1;
        if (::setsockopt(socket_.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::setsockopt(socket_.Fd(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
            return false;
        sockaddr_in local = Ipv4Address(address, port);
        return ::bind(socket_.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }

    bool EnableBroadcast() override {
        int on = 1;
        return socket_.Fd() >= 0 &&
               ::setsockopt(socket_.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    }

    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        if (socket_.Fd() < 0) return false;
        socket_.Register(owner, msg, events);
        readWanted_ = (events & kSocketRead) != 0;
        Rewatch();
        return true;
    }

    int SendTo(const std::string& ipv4, std::uint16_t port,
               std::span<const std::uint8_t> bytes) override {
        std::uint32_t address = 0;
        if (socket_.Fd() < 0 || !ParseIpv4(ipv4, address)) return -1;
        sockaddr_in to = Ipv4Address(address, port);
        ssize_t n = ::sendto(socket_.Fd(), bytes.data(), bytes.size(), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return n >= 0 ? static_cast<int>(n) : -1;
    }

    int Receive(std::span<std::uint8_t> bytes) override {
        if (socket_.Fd() < 0) return -1;
        ssize_t n = ::recv(socket_.Fd(), bytes.data(), bytes.size(), 0);
        if (socket_.Wants(kSocketRead)) {
            readWanted_ = true;
            Rewatch();
        }
        return n >= 0 ? static_cast<int>(n) : -1;
    }

    void Close() override { socket_.Close(); }

private:
    void Rewatch() {
        socket_.Watch(readWanted_, false, [this](int events) {
            if ((events & (HandleReadable | HandleError)) == 0) return;
            readWanted_ = false;
            socket_.Post(kSocketRead, 0);
            Rewatch();
        });
    }

    WatchedSocket socket_;
    bool readWanted_ = false;
};

}  // namespace

SystemNetwork::SystemNetwork(EventLoop& loop, const NetInterfaces* interfaces)
    : loop_(loop), interfaces_(interfaces ? *interfaces : SystemInterfaces()) {}

std::vector<std::string> SystemNetwork::BroadcastAddresses() const {
    return BroadcastTargets(interfaces_.Ipv4Interfaces(), interfaces_.LimitedBroadcastSource());
}

std::unique_ptr<TcpSocket> SystemNetwork::CreateTcp() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixTcpSocket>(loop_, fd);
}

std::unique_ptr<UdpSocket> SystemNetwork::CreateUdp() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixUdpSocket>(loop_, fd);
}

}  // namespace mc
