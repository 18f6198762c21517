#include "sim/sim_serial.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "link/line_settings.h"
#include "link/messages.h"
#include "link/serial_write_queue.h"
#include "sim/link_clock.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int64_t UsToMsCeil(std::int64_t us) { return (us + 999) / 1000; }

// The time a byte takes on the line the settings set, start and stop bits included.
std::int64_t ByteUs(int baud, char parity, int dataBits, int stopBits) {
    return std::int64_t{FrameBits({{}, parity, dataBits, stopBits})} * 1'000'000 / baud;
}

struct ChannelState {
    WindowId owner = 0;
    int port = 0;
    std::int64_t byteUs = 0;
    bool open = false;
    bool readerAlive = false;
    int session = 0;  // a new open or a close cuts off everything still in flight
    // Handed over, until the reader takes them: it cannot while it is not running or is
    // waiting on the owner to handle a byte, and it runs on a thread of its own, so it looks
    // only once the owner's handler that wrote has returned.
    SerialWriteQueue handedOver;
    bool takeScheduled = false;
    bool delivering = false;  // the owner is handling a byte of this session
    Bytes received;           // arrived meanwhile, not yet read; a write purges them
    std::deque<Bytes> lineWait;  // taken by the reader, waiting for the line to be free
    bool sendScheduled = false;
};

}  // namespace

struct SimSerialPorts::Core {
    struct Port {
        MatrixDevice* device = nullptr;
        std::weak_ptr<ChannelState> holder;
        std::int64_t toDeviceFreeUs = 0;    // the program's line is busy until then
        std::int64_t fromDeviceFreeUs = 0;  // the device's line is busy until then
    };

    explicit Core(EventLoop& l) : loop(l), clock(l) {}

    std::int64_t NowUs() const { return clock.NowMs() * 1000; }
    bool Holds(const std::shared_ptr<ChannelState>& ch) const {
        auto it = ports.find(ch->port);
        return ch->open && it != ports.end() && it->second.holder.lock() == ch;
    }
    bool Receiving(const std::shared_ptr<ChannelState>& ch, int session) const {
        return ch->session == session && ch->readerAlive && Holds(ch) && ports.at(ch->port).device != nullptr;
    }

    void HandOver(const std::shared_ptr<ChannelState>& ch, std::span<const std::uint8_t> bytes);
    void TakeWrites(const std::shared_ptr<ChannelState>& ch);
    void SendWhenLineFree(const std::shared_ptr<ChannelState>& ch);
    void Transmit(const std::shared_ptr<ChannelState>& ch, Bytes bytes);
    void Reply(const std::weak_ptr<ChannelState>& weak, int session, DeviceReply reply);
    void Arrive(const std::shared_ptr<ChannelState>& ch, Bytes bytes);
    void Deliver(const std::shared_ptr<ChannelState>& ch, Bytes batch);

    EventLoop& loop;
    LinkClock clock;
    std::map<int, Port> ports;
    bool wholeReplies = false;
};

// Like the real channel, the write waits in the channel's queue for a reader that is free
// to take it.
void SimSerialPorts::Core::HandOver(const std::shared_ptr<ChannelState>& ch, std::span<const std::uint8_t> bytes) {
    if (!Holds(ch) || !ch->handedOver.Push(bytes, ch->port) || ch->takeScheduled) return;
    ch->takeScheduled = true;
    const int session = ch->session;
    clock.Soon([this, weak = std::weak_ptr<ChannelState>(ch), session] {
        auto ch = weak.lock();
        if (!ch || ch->session != session) return;
        ch->takeScheduled = false;
        TakeWrites(ch);
    });
}

// Taking a write empties the port's input queue first, so bytes that arrived but were not
// read yet are lost; bytes still on their way arrive afterwards as usual, and the bytes of
// earlier writes still go out before it.
void SimSerialPorts::Core::TakeWrites(const std::shared_ptr<ChannelState>& ch) {
    if (!ch->readerAlive || ch->delivering) return;
    Bytes bytes;
    while (ch->handedOver.Pop(bytes)) {
        ch->received.clear();
        ch->lineWait.push_back(std::move(bytes));
    }
    SendWhenLineFree(ch);
}

void SimSerialPorts::Core::SendWhenLineFree(const std::shared_ptr<ChannelState>& ch) {
    Port& port = ports[ch->port];
    if (!ch->lineWait.empty() && port.toDeviceFreeUs <= NowUs()) {
        Transmit(ch, std::move(ch->lineWait.front()));
        ch->lineWait.pop_front();
    }
    if (ch->lineWait.empty() || ch->sendScheduled) return;
    ch->sendScheduled = true;
    std::weak_ptr<ChannelState> weak = ch;
    clock.At(UsToMsCeil(port.toDeviceFreeUs), [this, weak] {
        auto ch = weak.lock();
        if (!ch) return;
        ch->sendScheduled = false;
        SendWhenLineFree(ch);
    });
}

void SimSerialPorts::Core::Transmit(const std::shared_ptr<ChannelState>& ch, Bytes bytes) {
    Port& port = ports[ch->port];
    clock.TraceBytes(TraceKind::ToDevice, bytes);
    const std::int64_t endUs = NowUs() + static_cast<std::int64_t>(bytes.size()) * ch->byteUs;
    port.toDeviceFreeUs = endUs;
    std::weak_ptr<ChannelState> weak = ch;
    const int portNumber = ch->port;
    const int session = ch->session;
    clock.At(UsToMsCeil(endUs), [this, weak, portNumber, session, bytes = std::move(bytes)] {
        MatrixDevice* device = ports[portNumber].device;
        if (!device) return;  // unplugged on the way
        for (DeviceReply& r : device->Receive(bytes)) Reply(weak, session, std::move(r));
    });
}

// The device answers at the line rate of the channel that sent the command.
void SimSerialPorts::Core::Reply(const std::weak_ptr<ChannelState>& weak, int session, DeviceReply reply) {
    auto ch = weak.lock();
    if (!ch) return;
    Port& port = ports[ch->port];
    const std::int64_t startUs = std::max(NowUs() + reply.delayMs * std::int64_t{1000}, port.fromDeviceFreeUs);
    port.fromDeviceFreeUs = startUs + static_cast<std::int64_t>(reply.bytes.size()) * ch->byteUs;
    if (wholeReplies) {
        clock.At(UsToMsCeil(port.fromDeviceFreeUs), [this, weak, session, bytes = std::move(reply.bytes)]() mutable {
            auto ch = weak.lock();
            if (!ch || !Receiving(ch, session)) return;
            clock.TraceBytes(TraceKind::FromDevice, bytes);
            Arrive(ch, std::move(bytes));
        });
        return;
    }
    // Each byte's arrival shares the reply rather than copying it.
    const auto bytes = std::make_shared<const Bytes>(std::move(reply.bytes));
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        const std::int64_t atMs = UsToMsCeil(startUs + static_cast<std::int64_t>(i + 1) * ch->byteUs);
        clock.At(atMs, [this, weak, session, bytes, i] {
            auto ch = weak.lock();
            if (!ch || !Receiving(ch, session)) return;
            if (i == 0) clock.TraceBytes(TraceKind::FromDevice, *bytes);
            Arrive(ch, {(*bytes)[i]});
        });
    }
}

// The reader reads a byte only once the owner has handled the one before: what arrives
// meanwhile waits in the port's queue.
void SimSerialPorts::Core::Arrive(const std::shared_ptr<ChannelState>& ch, Bytes bytes) {
    if (ch->delivering) {
        ch->received.insert(ch->received.end(), bytes.begin(), bytes.end());
        return;
    }
    Deliver(ch, std::move(bytes));
}

// Hands the owner each byte of what the reader read in one go; a write handed over
// meanwhile is taken after them, then the queue is read again.
void SimSerialPorts::Core::Deliver(const std::shared_ptr<ChannelState>& ch, Bytes batch) {
    const int session = ch->session;
    while (!batch.empty()) {
        ch->delivering = true;
        for (std::size_t i = 0; i < batch.size() && Receiving(ch, session); ++i)
            loop.Send(ch->owner, WM_SERIAL_RXCHAR, batch[i], ch->port);
        if (ch->session != session) return;  // a handler stopped or re-opened the channel
        ch->delivering = false;
        TakeWrites(ch);
        batch = std::exchange(ch->received, {});
    }
}

namespace {

class SimSerialChannel : public SerialChannel {
public:
    explicit SimSerialChannel(std::weak_ptr<SimSerialPorts::Core> core) : core_(std::move(core)) {}
    ~SimSerialChannel() override { StopReader(); }

    bool OpenPort(Window& owner, int portNumber, int baud, char parity, int dataBits, int stopBits, int,
                  int writeBufferSize) override {
        StopReader();
        auto core = core_.lock();
        if (!core || baud <= 0) return false;
        auto it = core->ports.find(portNumber);
        if (it == core->ports.end() || !it->second.device) return false;
        auto holder = it->second.holder.lock();
        if (holder && holder != state_ && holder->open) return false;  // exclusive use
        it->second.holder = state_;
        state_->owner = owner.Handle();
        state_->port = portNumber;
        state_->byteUs = ByteUs(baud, parity, dataBits, stopBits);
        state_->handedOver.Reset(static_cast<std::size_t>(std::max(writeBufferSize, 0)));
        state_->open = true;
        return true;
    }
    bool StartReader() override {
        if (!state_->open) return false;
        state_->readerAlive = true;
        if (auto core = core_.lock()) core->TakeWrites(state_);
        return true;
    }
    void WriteBytes(std::span<const std::uint8_t> bytes) override {
        if (auto core = core_.lock()) core->HandOver(state_, bytes);
    }
    void StopReader() override {
        state_->open = false;
        state_->readerAlive = false;
        state_->handedOver.Clear();
        state_->takeScheduled = false;
        state_->delivering = false;
        state_->received.clear();
        state_->lineWait.clear();
        ++state_->session;
    }
    bool IsOpen() const override { return state_->open; }
    bool ReaderAlive() const override { return state_->readerAlive; }

private:
    std::weak_ptr<SimSerialPorts::Core> core_;
    std::shared_ptr<ChannelState> state_ = std::make_shared<ChannelState>();
};

}  // namespace

SimSerialPorts::SimSerialPorts(EventLoop& loop) : core_(std::make_shared<Core>(loop)) {}
SimSerialPorts::~SimSerialPorts() = default;

void SimSerialPorts::Attach(int comPort, MatrixDevice& device) {
    core_->ports[comPort].device = &device;
    notifications_.Notify();
}

void SimSerialPorts::Unplug(int comPort) {
    auto it = core_->ports.find(comPort);
    if (it == core_->ports.end() || !it->second.device) return;
    it->second.device = nullptr;
    notifications_.Notify();
    auto holder = it->second.holder.lock();
    if (holder && holder->readerAlive && FailureTarget() != 0)
        core_->loop.Post(FailureTarget(), WM_MAIN_REQUEST, kRequestSerialFailed, 0);
}

void SimSerialPorts::ReadWholeReplies(bool whole) { core_->wholeReplies = whole; }

std::unique_ptr<SerialChannel> SimSerialPorts::CreateChannel() { return std::make_unique<SimSerialChannel>(core_); }

bool SimSerialPorts::PortPresent(int comPort) const {
    auto it = core_->ports.find(comPort);
    return it != core_->ports.end() && it->second.device != nullptr;
}

std::unique_ptr<PortWatch> SimSerialPorts::WatchPorts(EventLoop& /*loop*/, PortsChanged changed) {
    return notifications_.Watch(std::move(changed));
}

}  // namespace mc::sim
