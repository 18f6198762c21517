#include "platform/system_network.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include "platform/event_loop.h"
#include "platform/socket_address.h"
#include "platform/socket_owner.h"

namespace mc {

namespace {

const NetInterfaces& SystemInterfaces() {
    static const SystemNetInterfaces system;
    return system;
}

// The socket, the event Winsock signals for it, the event's watch on the loop and the
// owner's registration: what both kinds of socket share. Winsock keeps the socket
// non-blocking once its events are selected, and re-arms a read event at every recv.
class WatchedSocket {
public:
    WatchedSocket(EventLoop& loop, SOCKET socket, long networkEvents)
        : loop_(loop), socket_(socket), event_(::WSACreateEvent()), networkEvents_(networkEvents), owner_(loop) {
        Select();
    }
    ~WatchedSocket() {
        Close();
        if (event_ != WSA_INVALID_EVENT) ::WSACloseEvent(event_);
    }
    WatchedSocket(const WatchedSocket&) = delete;
    WatchedSocket& operator=(const WatchedSocket&) = delete;

    bool Open() const { return socket_ != INVALID_SOCKET && event_ != WSA_INVALID_EVENT; }
    SOCKET Socket() const { return socket_; }
    SocketHandle Handle() const { return owner_.Handle(); }
    void Register(Window& owner, MessageId msg, int events) { owner_.Register(owner, msg, events); }
    void Post(int event, int error) { owner_.Post(event, error); }

    // The callback runs on the loop's thread with what Winsock recorded since the last time
    // (the record is taken, the event reset).
    void Watch(std::function<void(const WSANETWORKEVENTS&)> callback) {
        if (!Open() || watchId_ != 0) return;
        watchId_ = loop_.WatchHandle(reinterpret_cast<WaitHandle>(event_), true, false,
                                     [this, callback = std::move(callback)](int) {
                                         WSANETWORKEVENTS recorded{};
                                         if (::WSAEnumNetworkEvents(socket_, event_, &recorded) != 0) {
                                             ::WSAResetEvent(event_);
                                             return;
                                         }
                                         callback(recorded);
                                     });
    }
    // Makes the callback run once more, to look at the socket's state again.
    void Nudge() {
        if (event_ != WSA_INVALID_EVENT) ::WSASetEvent(event_);
    }

    // A fresh socket of another address family in place of this one, before any connect.
    // 0, or the error of the failed socket().
    int Reopen(int family, int type) {
        const SOCKET fresh = ::socket(family, type, 0);
        if (fresh == INVALID_SOCKET) return ::WSAGetLastError();
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = fresh;
        Select();
        return 0;
    }

    void Close() {
        if (watchId_ != 0) loop_.UnwatchHandle(watchId_);
        watchId_ = 0;
        if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

private:
    void Select() {
        if (Open()) ::WSAEventSelect(socket_, event_, networkEvents_);
    }

    EventLoop& loop_;
    SOCKET socket_;
    WSAEVENT event_;
    const long networkEvents_;
    SocketOwner owner_;
    int watchId_ = 0;
};

// Readiness reaches the owner one notification at a time, as on POSIX: after kSocketRead
// the next comes once the owner has received again, and the peer's close only once every
// byte before it has been read.
class Win32TcpSocket : public TcpSocket {
public:
    Win32TcpSocket(EventLoop& loop, SOCKET socket)
        : socket_(loop, socket, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) {}

    SocketHandle Handle() const override { return socket_.Handle(); }

    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        if (!socket_.Open()) return false;
        socket_.Register(owner, msg, events);
        socket_.Watch([this](const WSANETWORKEVENTS& recorded) { OnEvents(recorded); });
        return true;
    }

    void Connect(const std::string& address, std::uint16_t port) override {
        const std::optional<ConnectAddress> to = ConnectAddressOf(address, port);
        if (!to) {
            socket_.Post(kSocketConnect, WSAEADDRNOTAVAIL);
            return;
        }
        if (to->family == AF_INET6) {
            if (const int error = socket_.Reopen(AF_INET6, SOCK_STREAM); error != 0) {
                socket_.Post(kSocketConnect, error);
                return;
            }
        }
        if (!socket_.Open()) {
            socket_.Post(kSocketConnect, WSAEADDRNOTAVAIL);
            return;
        }
        // The outcome comes as FD_CONNECT, from the loop, even for a connect done at once.
        if (::connect(socket_.Socket(), to->Get(), to->size) != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            socket_.Post(kSocketConnect, ::WSAGetLastError());
    }

    int Send(std::span<const std::uint8_t> bytes) override {
        if (!socket_.Open()) return -1;
        const int n = ::send(socket_.Socket(), reinterpret_cast<const char*>(bytes.data()),
                             static_cast<int>(bytes.size()), 0);
        return n >= 0 ? n : -1;  // FD_WRITE follows a send that would have blocked
    }

    int Receive(std::span<std::uint8_t> bytes) override {
        if (!socket_.Open()) return -1;
        const int n = ::recv(socket_.Socket(), reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
        readOffered_ = false;
        if (peerClosed_) socket_.Nudge();  // what is left, or the close, is offered next
        return n >= 0 ? n : -1;
    }

    void Close() override { socket_.Close(); }

private:
    void OnEvents(const WSANETWORKEVENTS& recorded) {
        const long bits = recorded.lNetworkEvents;
        if ((bits & FD_CONNECT) != 0) socket_.Post(kSocketConnect, recorded.iErrorCode[FD_CONNECT_BIT]);
        if ((bits & FD_WRITE) != 0) socket_.Post(kSocketWrite, 0);
        if ((bits & FD_READ) != 0) OfferRead();
        if ((bits & FD_CLOSE) != 0) {
            peerClosed_ = true;
            closeError_ = recorded.iErrorCode[FD_CLOSE_BIT];
        }
        if (peerClosed_ && !readOffered_ && !closePosted_) {
            u_long waiting = 0;
            if (::ioctlsocket(socket_.Socket(), FIONREAD, &waiting) == 0 && waiting > 0) {
                OfferRead();
            } else {
                closePosted_ = true;
                socket_.Post(kSocketClose, closeError_);
            }
        }
    }

    void OfferRead() {
        if (readOffered_) return;
        readOffered_ = true;
        socket_.Post(kSocketRead, 0);
    }

    WatchedSocket socket_;
    bool readOffered_ = false;
    bool peerClosed_ = false;
    bool closePosted_ = false;
    int closeError_ = 0;
};

class Win32UdpSocket : public UdpSocket {
public:
    Win32UdpSocket(EventLoop& loop, SOCKET socket) : socket_(loop, socket, FD_READ) {
        // A datagram to a port nobody listens on must not fail the next receive.
        BOOL report = FALSE;
        DWORD returned = 0;
        ::WSAIoctl(socket_.Socket(), SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
                   nullptr);
    }

    SocketHandle Handle() const override { return socket_.Handle(); }

    bool Bind(const std::string& ipv4, std::uint16_t port) override {
        std::uint32_t address = 0;
        if (!socket_.Open() || !ParseIpv4(ipv4, address)) return false;
        // Windows shares the port with address reuse alone.
        BOOL on = TRUE;
        if (::setsockopt(socket_.Socket(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) != 0)
            return false;
        sockaddr_in local = Ipv4Address(address, port);
        return ::bind(socket_.Socket(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }

    bool EnableBroadcast() override {
        BOOL on = TRUE;
        return socket_.Open() && ::setsockopt(socket_.Socket(), SOL_SOCKET, SO_BROADCAST,
                                              reinterpret_cast<const char*>(&on), sizeof on) == 0;
    }

    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        if (!socket_.Open()) return false;
        socket_.Register(owner, msg, events);
        socket_.Watch([this](const WSANETWORKEVENTS& recorded) {
            if ((recorded.lNetworkEvents & FD_READ) == 0 || readOffered_) return;
            readOffered_ = true;
            socket_.Post(kSocketRead, 0);
        });
        return true;
    }

    int SendTo(const std::string& ipv4, std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        std::uint32_t address = 0;
        if (!socket_.Open() || !ParseIpv4(ipv4, address)) return -1;
        sockaddr_in to = Ipv4Address(address, port);
        const int n = ::sendto(socket_.Socket(), reinterpret_cast<const char*>(bytes.data()),
                               static_cast<int>(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return n >= 0 ? n : -1;
    }

    int Receive(std::span<std::uint8_t> bytes) override {
        if (!socket_.Open()) return -1;
        const int n = ::recv(socket_.Socket(), reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
        readOffered_ = false;
        if (n >= 0) return n;
        // A datagram longer than the buffer is cut to it, as on POSIX.
        return ::WSAGetLastError() == WSAEMSGSIZE ? static_cast<int>(bytes.size()) : -1;
    }

    void Close() override { socket_.Close(); }

private:
    WatchedSocket socket_;
    bool readOffered_ = false;
};

}  // namespace

SystemNetwork::SystemNetwork(EventLoop& loop, const NetInterfaces* interfaces)
    : loop_(loop), interfaces_(interfaces ? *interfaces : SystemInterfaces()) {
    StartSockets();
}

std::vector<std::string> SystemNetwork::BroadcastAddresses() const {
    return BroadcastTargets(interfaces_.Ipv4Interfaces(), interfaces_.LimitedBroadcastSource());
}

std::unique_ptr<TcpSocket> SystemNetwork::CreateTcp() {
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket == INVALID_SOCKET) return nullptr;
    return std::make_unique<Win32TcpSocket>(loop_, socket);
}

std::unique_ptr<UdpSocket> SystemNetwork::CreateUdp() {
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket == INVALID_SOCKET) return nullptr;
    return std::make_unique<Win32UdpSocket>(loop_, socket);
}

}  // namespace mc
