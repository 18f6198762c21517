#include "sim/sim_network.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "link/app_state.h"
#include "platform/system_error.h"
#include "platform/window.h"
#include "sim/discovery_reply.h"
#include "sim/link_clock.h"
#include "sim/netconfig_reply.h"
#include "sim/tcp_reply_shaper.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

inline constexpr char kBroadcast[] = "255.255.255.255";

std::string IpText(const std::array<std::uint8_t, 4>& ip) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    return buf;
}

// Who hears a socket's events.
struct Registration {
    // 0 before AsyncSelect and again after Close; Post then sends nothing.
    WindowId owner = 0;
    MessageId msg = 0;
    int events = 0;
};

// Kept apart from the socket object so that pending callbacks can refer to it. A connect moves it
// from connecting to connected; after that PeerClose sets peerClosed, or the socket's own Close
// sets closed.
struct TcpState {
    SocketHandle handle = 0;
    Registration reg;
    MatrixDevice* device = nullptr;  // the peer once connecting
    bool connecting = false;
    bool connected = false;
    // Makes Receive return 0, the end of the stream, once the received bytes have been read.
    bool peerClosed = false;
    bool closed = false;
    std::deque<std::uint8_t> received;
    TcpReplyShaper shaper;  // how the device's replies travel to this socket
};

struct UdpState {
    SocketHandle handle = 0;
    Registration reg;
    std::string ip;
    std::uint16_t port = 0;  // 0: not bound
    bool broadcast = false;
    bool closed = false;
    // One entry for each datagram, so that their boundaries survive until Receive.
    std::deque<Bytes> datagrams;
};

}  // namespace

struct SimNetwork::Core {
    explicit Core(EventLoop& l) : loop(l), clock(l) {}

    void Post(const Registration& reg, SocketHandle handle, int event, int error) {
        if (reg.owner != 0 && (reg.events & event) != 0)
            loop.Post(reg.owner, reg.msg, handle, MakeLParam(event, error));
    }
    MatrixDevice* DeviceAt(const std::string& ip) const {
        for (MatrixDevice* d : devices)
            if (IpText(d->State().ip) == ip) return d;
        return nullptr;
    }

    void Connect(const std::shared_ptr<TcpState>& s, const std::string& ip, std::uint16_t port);
    void Send(const std::shared_ptr<TcpState>& s, const Bytes& bytes);
    void Reply(const std::weak_ptr<TcpState>& weak, const DeviceFaults& faults, Bytes reply);
    void Write(const std::weak_ptr<TcpState>& weak, const std::vector<TcpWrite>& writes);
    void PeerClose(const std::weak_ptr<TcpState>& weak);
    int SendTo(const std::shared_ptr<UdpState>& from, const std::string& ip, std::uint16_t port, const Bytes& bytes);
    void Deliver(const std::weak_ptr<UdpState>& weak, const Bytes& datagram);

    EventLoop& loop;
    LinkClock clock;
    std::vector<MatrixDevice*> devices;
    std::map<MatrixDevice*, std::weak_ptr<TcpState>> connectionOf;  // one per device
    std::vector<std::weak_ptr<UdpState>> endpoints;
    SocketHandle nextHandle = 1000;
    std::uint16_t nextEphemeralPort = 49152;
    bool failCreation = false;
};

void SimNetwork::Core::Connect(const std::shared_ptr<TcpState>& s, const std::string& ip, std::uint16_t port) {
    std::uint32_t address = 0;
    if (s->connecting || s->connected) {
        Post(s->reg, s->handle, kSocketConnect, kErrorAlreadyConnected);
        return;
    }
    if (!ParseIpv4(ip, address)) {
        Post(s->reg, s->handle, kSocketConnect, kErrorInvalidArgument);
        return;
    }
    s->connecting = true;
    MatrixDevice* device = port == kDevicePort ? DeviceAt(ip) : nullptr;
    std::weak_ptr<TcpState> weak = s;
    const int connectMs = kLatencyMs + (device ? device->Faults().tcpConnectDelayMs : 0);
    clock.After(connectMs, [this, weak, device] {
        auto s = weak.lock();
        if (!s || s->closed) return;
        s->connecting = false;
        if (!device) {
            Post(s->reg, s->handle, kSocketConnect, kErrorConnectionRefused);
            return;
        }
        // The device keeps one connection: a new one replaces the last.
        if (auto old = connectionOf[device].lock(); old && old != s) PeerClose(old);
        connectionOf[device] = s;
        device->ConnectionOpened();
        s->device = device;
        s->connected = true;
        Post(s->reg, s->handle, kSocketConnect, 0);
    });
}

void SimNetwork::Core::Send(const std::shared_ptr<TcpState>& s, const Bytes& bytes) {
    clock.TraceBytes(TraceKind::ToDevice, bytes);
    std::weak_ptr<TcpState> weak = s;
    MatrixDevice* device = s->device;
    clock.After(kLatencyMs, [this, weak, device, bytes] {
        auto s = weak.lock();
        // Checked on arrival, since the socket may have closed or lost the device to a newer
        // connection on the way. Bytes sent just before Close are therefore lost.
        if (!s || !s->connected || connectionOf[device].lock() != s) return;
        std::int64_t lastMs = 0;
        for (DeviceReply& r : device->Receive(bytes)) {
            lastMs = std::max<std::int64_t>(lastMs, r.delayMs);
            // The faults are read when the reply has crossed, so a change made in the meantime
            // counts.
            clock.After(r.delayMs + kLatencyMs, [this, weak, device, reply = std::move(r.bytes)] {
                Reply(weak, device->Faults(), reply);
            });
        }
        // The drop is timed with the slowest reply: a reply delay of 20 ms puts both at 21 ms
        // after the command arrived. Without replies it comes after the latency alone.
        if (device->ConnectionDropDue()) clock.After(lastMs + kLatencyMs, [this, weak] { PeerClose(weak); });
    });
}

// The reply has crossed the network; the network's faults say how it reaches the socket.
void SimNetwork::Core::Reply(const std::weak_ptr<TcpState>& weak, const DeviceFaults& faults, Bytes reply) {
    auto s = weak.lock();
    if (!s || !s->connected) return;
    Write(weak, s->shaper.Leave(faults, clock.NowMs(), std::move(reply)));
    // What the shaper holds back is released after this time even if no other reply follows to
    // carry it. The faults are captured by reference, which relies on them being the device's own
    // member and the device outliving the network.
    if (s->shaper.Holding())
        clock.After(faults.tcpCoalesceMs, [this, weak, &faults] {
            if (auto s = weak.lock()) Write(weak, s->shaper.Release(faults, clock.NowMs()));
        });
}

void SimNetwork::Core::Write(const std::weak_ptr<TcpState>& weak, const std::vector<TcpWrite>& writes) {
    for (const TcpWrite& w : writes) {
        auto arrive = [this, weak, bytes = w.bytes] {
            auto s = weak.lock();
            if (!s || !s->connected) return;
            clock.TraceBytes(TraceKind::FromDevice, bytes);
            s->received.insert(s->received.end(), bytes.begin(), bytes.end());
            Post(s->reg, s->handle, kSocketRead, 0);
        };
        if (w.atMs <= clock.NowMs()) arrive();
        else clock.At(w.atMs, std::move(arrive));
    }
}

void SimNetwork::Core::PeerClose(const std::weak_ptr<TcpState>& weak) {
    auto s = weak.lock();
    if (!s || !s->connected) return;
    s->connected = false;
    s->peerClosed = true;
    Post(s->reg, s->handle, kSocketClose, 0);
}

// Returns -1 for a bad address or a broadcast that was not enabled, otherwise the full size, even
// when nobody listens there: as with real UDP, success does not mean delivery.
int SimNetwork::Core::SendTo(const std::shared_ptr<UdpState>& from, const std::string& ip, std::uint16_t port,
                             const Bytes& bytes) {
    std::uint32_t address = 0;
    if (!ParseIpv4(ip, address)) return -1;
    const bool broadcast = ip == kBroadcast;
    if (broadcast && !from->broadcast) return -1;  // as a real socket without SO_BROADCAST
    if (from->port == 0) from->port = nextEphemeralPort++;  // as an unbound socket's first send
    clock.TraceBytes(TraceKind::ToDevice, bytes);

    // Receivers are matched now, but Deliver checks again on arrival whether each is still open.
    for (const std::weak_ptr<UdpState>& weak : endpoints) {
        auto e = weak.lock();
        if (e && !e->closed && e->port == port && (broadcast || e->ip == ip))
            clock.After(kLatencyMs, [this, weak, bytes] { Deliver(weak, bytes); });
    }
    for (MatrixDevice* d : devices) {
        if (!broadcast && IpText(d->State().ip) != ip) continue;
        // The search and the network configuration are answered, to the sender alone.
        std::weak_ptr<UdpState> sender = from;
        if (port == kDiscoveryPort && IsDiscoveryRequest(bytes)) {
            // The reply describes the device as it is at sending time; the double latency covers
            // the way there and back.
            clock.After(2 * kLatencyMs, [this, sender, reply = BuildDiscoveryReply(d->State())] {
                clock.TraceBytes(TraceKind::FromDevice, reply);
                Deliver(sender, reply);
            });
        } else if (port == kNetConfigPort) {
            // The device takes the settings when the request reaches it.
            clock.After(kLatencyMs, [this, sender, d, bytes] {
                // Each device reached by a broadcast tries the request, and the MAC in it decides
                // which one answers.
                std::optional<Bytes> answer = AnswerNetConfig(d->State(), bytes);
                if (!answer) return;
                clock.After(kLatencyMs, [this, sender, reply = std::move(*answer)] {
                    clock.TraceBytes(TraceKind::FromDevice, reply);
                    Deliver(sender, reply);
                });
            });
        }
    }
    return static_cast<int>(bytes.size());
}

void SimNetwork::Core::Deliver(const std::weak_ptr<UdpState>& weak, const Bytes& datagram) {
    auto e = weak.lock();
    if (!e || e->closed) return;
    e->datagrams.push_back(datagram);
    Post(e->reg, e->handle, kSocketRead, 0);
}

namespace {

class SimTcpSocket : public TcpSocket {
public:
    SimTcpSocket(std::weak_ptr<SimNetwork::Core> core, SocketHandle handle) : core_(std::move(core)) {
        state_->handle = handle;
    }
    ~SimTcpSocket() override { Close(); }

    SocketHandle Handle() const override { return state_->handle; }
    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        state_->reg = {owner.Handle(), msg, events};
        return !state_->closed;
    }
    void Connect(const std::string& ipv4, std::uint16_t port) override {
        // There is no result to return: the outcome comes as FD_CONNECT. A closed socket or a
        // network that is gone stays silent.
        if (auto core = core_.lock(); core && !state_->closed) core->Connect(state_, ipv4, port);
    }
    int Send(std::span<const std::uint8_t> bytes) override {
        auto core = core_.lock();
        if (!core || !state_->connected) return -1;
        core->Send(state_, Bytes(bytes.begin(), bytes.end()));
        return static_cast<int>(bytes.size());
    }
    int Receive(std::span<std::uint8_t> bytes) override {
        // Remaining bytes are served first, even after the peer has closed. Then 0 means the end
        // of the stream and -1 that nothing has come yet.
        if (state_->received.empty()) return state_->peerClosed ? 0 : -1;
        // A short buffer takes the front and leaves the rest for the next call: of 13 bytes, a
        // buffer of 8 leaves 5.
        const std::size_t n = std::min(bytes.size(), state_->received.size());
        std::copy_n(state_->received.begin(), n, bytes.begin());
        state_->received.erase(state_->received.begin(), state_->received.begin() + static_cast<long>(n));
        return static_cast<int>(n);
    }
    void Close() override {
        state_->closed = true;
        state_->connected = false;
        // Nothing may be posted to the owner from here on, as its window may be going away too.
        state_->reg = {};
    }

private:
    std::weak_ptr<SimNetwork::Core> core_;
    std::shared_ptr<TcpState> state_ = std::make_shared<TcpState>();
};

class SimUdpSocket : public UdpSocket {
public:
    SimUdpSocket(std::weak_ptr<SimNetwork::Core> core, SocketHandle handle) : core_(std::move(core)) {
        state_->handle = handle;
    }
    ~SimUdpSocket() override { Close(); }

    SocketHandle Handle() const override { return state_->handle; }
    bool Bind(const std::string& ipv4, std::uint16_t port) override {
        std::uint32_t address = 0;
        auto core = core_.lock();
        // Port 0 marks an unbound socket, so it cannot be asked for. A port given by a first send
        // counts as bound, and a later Bind fails.
        if (!core || state_->closed || state_->port != 0 || port == 0 || !ParseIpv4(ipv4, address)) return false;
        state_->ip = ipv4;
        state_->port = port;
        return true;
    }
    bool EnableBroadcast() override {
        state_->broadcast = !state_->closed;
        return state_->broadcast;
    }
    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        state_->reg = {owner.Handle(), msg, events};
        return !state_->closed;
    }
    int SendTo(const std::string& ipv4, std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        auto core = core_.lock();
        if (!core || state_->closed) return -1;
        return core->SendTo(state_, ipv4, port, Bytes(bytes.begin(), bytes.end()));
    }
    int Receive(std::span<std::uint8_t> bytes) override {
        if (state_->datagrams.empty()) return -1;
        // The whole datagram leaves the queue, and what does not fit the buffer is lost: 76 bytes
        // read into 10 return 10.
        const Bytes d = std::move(state_->datagrams.front());
        state_->datagrams.pop_front();
        const std::size_t n = std::min(bytes.size(), d.size());
        std::copy_n(d.begin(), n, bytes.begin());
        return static_cast<int>(n);
    }
    void Close() override {
        state_->closed = true;
        state_->reg = {};
        state_->datagrams.clear();
    }

    const std::shared_ptr<UdpState>& State() const { return state_; }

private:
    std::weak_ptr<SimNetwork::Core> core_;
    std::shared_ptr<UdpState> state_ = std::make_shared<UdpState>();
};

}  // namespace

SimNetwork::SimNetwork(EventLoop& loop) : core_(std::make_shared<Core>(loop)) {}
SimNetwork::~SimNetwork() = default;

void SimNetwork::AddDevice(MatrixDevice& device) { core_->devices.push_back(&device); }
void SimNetwork::FailSocketCreation(bool fail) { core_->failCreation = fail; }

std::unique_ptr<TcpSocket> SimNetwork::CreateTcp() {
    if (core_->failCreation) return nullptr;
    // TCP and UDP sockets draw from one counter, so a handle in a message names a single socket of
    // this network.
    return std::make_unique<SimTcpSocket>(core_, core_->nextHandle++);
}

std::unique_ptr<UdpSocket> SimNetwork::CreateUdp() {
    if (core_->failCreation) return nullptr;
    auto socket = std::make_unique<SimUdpSocket>(core_, core_->nextHandle++);
    // Sweeps out endpoints whose socket was destroyed, so the list does not grow with each one
    // created. Those closed but still alive stay, and SendTo skips them.
    std::erase_if(core_->endpoints, [](const std::weak_ptr<UdpState>& w) { return w.expired(); });
    core_->endpoints.push_back(socket->State());
    return socket;
}

}  // namespace mc::sim
