#pragma once
// A network whose far side is the fuzz input: connects succeed, sends and binds are
// accepted, and the bytes a target hands in arrive as reads announced to the socket's owner
// as kSocketRead, the way real sockets announce them. The network must outlive its sockets.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/socket.h"
#include "platform/window.h"

namespace mc::fuzz {

// Announces the events of one socket to the window that selected them, until closed.
class Announcer {
public:
    Announcer(EventLoop& loop, SocketHandle handle) : loop_(loop), handle_(handle) {}
    void Select(Window& owner, MessageId msg) {
        owner_ = owner.Handle();
        msg_ = msg;
    }
    void Stop() { owner_ = 0; }
    void Announce(int event) {
        if (owner_ != 0) loop_.Post(owner_, msg_, handle_, MakeLParam(event, 0));
    }

private:
    EventLoop& loop_;
    SocketHandle handle_;
    WindowId owner_ = 0;
    MessageId msg_ = 0;
};

// Keeps `current` pointing at the newest live socket of its kind.
template <typename Socket>
class Newest {
public:
    Newest(Socket* self, Socket*& current) : self_(self), current_(current) { current_ = self_; }
    ~Newest() {
        if (current_ == self_) current_ = nullptr;
    }
    Newest(const Newest&) = delete;
    Newest& operator=(const Newest&) = delete;

private:
    Socket* self_;
    Socket*& current_;
};

// A stream: what is delivered in several pieces may be read in one, and the other way round.
class ScriptedTcp : public TcpSocket {
public:
    ScriptedTcp(EventLoop& loop, SocketHandle handle, ScriptedTcp*& current)
        : handle_(handle), announcer_(loop, handle), newest_(this, current) {}

    SocketHandle Handle() const override { return handle_; }
    bool AsyncSelect(Window& owner, MessageId msg, int) override {
        announcer_.Select(owner, msg);
        return true;
    }
    void Connect(const std::string&, std::uint16_t) override { announcer_.Announce(kSocketConnect); }
    int Send(std::span<const std::uint8_t> bytes) override {
        return static_cast<int>(bytes.size());
    }
    int Receive(std::span<std::uint8_t> bytes) override {
        if (pending_.empty()) return peerClosed_ ? 0 : -1;
        const std::size_t n = std::min(bytes.size(), pending_.size());
        std::copy_n(pending_.begin(), n, bytes.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<int>(n);
    }
    void Close() override { announcer_.Stop(); }

    void Deliver(std::span<const std::uint8_t> bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        announcer_.Announce(kSocketRead);
    }
    void PeerClose() {
        peerClosed_ = true;
        announcer_.Announce(kSocketClose);
    }

private:
    SocketHandle handle_;
    Announcer announcer_;
    Newest<ScriptedTcp> newest_;
    std::deque<std::uint8_t> pending_;
    bool peerClosed_ = false;
};

// Datagrams: each read takes one whole, truncated to the reader's buffer.
class ScriptedUdp : public UdpSocket {
public:
    ScriptedUdp(EventLoop& loop, SocketHandle handle, ScriptedUdp*& current)
        : handle_(handle), announcer_(loop, handle), newest_(this, current) {}

    SocketHandle Handle() const override { return handle_; }
    bool Bind(const std::string&, std::uint16_t) override { return true; }
    bool EnableBroadcast() override { return true; }
    bool AsyncSelect(Window& owner, MessageId msg, int) override {
        announcer_.Select(owner, msg);
        return true;
    }
    int SendTo(const std::string&, std::uint16_t, std::span<const std::uint8_t> bytes) override {
        return static_cast<int>(bytes.size());
    }
    int Receive(std::span<std::uint8_t> bytes) override {
        if (queue_.empty()) return -1;
        const std::vector<std::uint8_t> next = std::move(queue_.front());
        queue_.pop_front();
        const std::size_t n = std::min(bytes.size(), next.size());
        std::copy_n(next.begin(), n, bytes.begin());
        return static_cast<int>(n);
    }
    void Close() override { announcer_.Stop(); }

    void Deliver(std::span<const std::uint8_t> datagram) {
        queue_.emplace_back(datagram.begin(), datagram.end());
        announcer_.Announce(kSocketRead);
    }

private:
    SocketHandle handle_;
    Announcer announcer_;
    Newest<ScriptedUdp> newest_;
    std::deque<std::vector<std::uint8_t>> queue_;
};

class ScriptedNetwork : public Network {
public:
    explicit ScriptedNetwork(EventLoop& loop) : loop_(loop) {}

    std::unique_ptr<TcpSocket> CreateTcp() override {
        return std::make_unique<ScriptedTcp>(loop_, ++handles_, tcp);
    }
    std::unique_ptr<UdpSocket> CreateUdp() override {
        return std::make_unique<ScriptedUdp>(loop_, ++handles_, udp);
    }

    // The newest live sockets, null when there is none.
    ScriptedTcp* tcp = nullptr;
    ScriptedUdp* udp = nullptr;

private:
    EventLoop& loop_;
    SocketHandle handles_ = 0;
};

}  // namespace mc::fuzz
