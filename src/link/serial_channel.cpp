#include "link/serial_channel.h"

#include <algorithm>
#include <system_error>

#include "link/messages.h"
#include "link/serial_channel_parts.h"
#include "platform/short_wakeups.h"
#include "platform/window.h"

namespace mc {
namespace {

struct Notification {
    int event;
    MessageId message;
};

// Sent after each port event for the bits of the mask, in this order.
constexpr Notification kNotifications[] = {
    {kCommCts, WM_SERIAL_CTS},   {kCommBreak, WM_SERIAL_BREAK},       {kCommError, WM_SERIAL_LINE_ERROR},
    {kCommRing, WM_SERIAL_RING}, {kCommRxFlag, WM_SERIAL_EVENTCHAR},
};

// The bytes of one port event, handed from the reader to the relay.
struct Batch {
    const std::uint8_t* bytes;
    std::size_t count;
};

}  // namespace

SharedSerialPort::~SharedSerialPort() {
    ClosePort();
    CloseSerialEvent(shutdownEvent);
    CloseSerialEvent(writeEvent);
}

bool SharedSerialPort::IsOpen() {
    std::lock_guard guard(lock);
    return portHandle != kNoHandle;
}

void SharedSerialPort::ClosePort() {
    std::lock_guard guard(lock);
    if (portHandle == kNoHandle) return;
    CloseSerialPort(portHandle);
    portHandle = kNoHandle;
}

void SharedSerialPort::RequestShutdown() {
    shutdown = true;
    SignalSerialEvent(shutdownEvent);
}

void SharedSerialPort::QueueWrite(std::span<const std::uint8_t> bytes, int portNumber) {
    std::lock_guard guard(writesLock);
    if (writes.Push(bytes, portNumber)) SignalSerialEvent(writeEvent);
}

bool SharedSerialPort::NextWrite(std::vector<std::uint8_t>& bytes) {
    std::lock_guard guard(writesLock);
    return writes.Pop(bytes);
}

void SharedSerialPort::DropWrites() {
    std::lock_guard guard(writesLock);
    writes.Clear();
}

void SharedSerialPort::ReaderEnds() {
    {
        std::lock_guard guard(lock);
        readerAlive = 0;
    }
    readerEnded.notify_all();
}

void SharedSerialPort::WaitForReaderEnd(std::chrono::milliseconds atMost) {
    std::unique_lock guard(lock);
    readerEnded.wait_for(guard, atMost, [this] { return readerAlive == 0; });
}

// The reader hands each port event over in one cross-thread send; here, on the owner's
// thread, every byte becomes its own WM_SERIAL_RXCHAR, then come the mask's notifications.
// A thread round trip per byte would cap the line far below what a page can take. Passing
// through here also tells the channel when its reader is blocked in a handler further down
// the owner's own stack.
class SerialRelay final : public Window, public std::enable_shared_from_this<SerialRelay> {
public:
    SerialRelay(EventLoop& loop, std::shared_ptr<SharedSerialPort> port, WindowId target, int portNumber, int eventMask)
        : Window(loop), port_(std::move(port)), target_(target), portNumber_(portNumber), eventMask_(eventMask) {}
    bool Delivering() const { return delivering_; }

protected:
    void OnMessage(MessageId, WPARAM wParam, LPARAM) override {
        // A handler may re-open or destroy the channel; this relay lives until we return.
        const std::shared_ptr<SerialRelay> keepAlive = shared_from_this();
        const Batch& batch = *reinterpret_cast<const Batch*>(wParam);
        delivering_ = true;
        for (std::size_t i = 0; i < batch.count && Deliver(WM_SERIAL_RXCHAR, batch.bytes[i]); ++i) {
        }
        for (const Notification& n : kNotifications)
            if ((eventMask_ & n.event) != 0 && !Deliver(n.message, 0)) break;
        delivering_ = false;
    }

private:
    // Nothing more once the channel is shutting down.
    bool Deliver(MessageId msg, WPARAM wParam) {
        if (port_->shutdown) return false;
        Loop().Send(target_, msg, wParam, portNumber_);
        return true;
    }

    const std::shared_ptr<SharedSerialPort> port_;
    const WindowId target_;
    const int portNumber_;
    const int eventMask_;
    bool delivering_ = false;
};

SystemHandle SerialReader::CurrentPort() {
    std::lock_guard guard(port->lock);
    return port->portHandle;
}

void SerialReader::Deliver(const std::uint8_t* bytes, std::size_t count) {
    const Batch batch{bytes, count};
    if (!port->shutdown) loop->Send(relay, 0, reinterpret_cast<WPARAM>(&batch), 0);
}

void SerialReader::TellPortGone() {
    if (failureTarget != 0) loop->Post(failureTarget, WM_MAIN_REQUEST, kRequestSerialFailed, 0);
}

CSerialChannel::CSerialChannel(const SerialPorts& serialPorts) : ports(serialPorts) {}

CSerialChannel::~CSerialChannel() {
    EndReader();
    if (port) port->ClosePort();
}

bool CSerialChannel::ReaderParkedBelowUs() const { return relay && relay->Delivering(); }

void CSerialChannel::EndReader() {
    while (readerThread.joinable()) {
        const std::shared_ptr<SharedSerialPort> ending = port;
        ending->RequestShutdown();
        if (ReaderParkedBelowUs()) {
            ending->ClosePort();
            readerThread.detach();
            return;
        }
        while (ending->readerAlive != 0) {
            loop->ServeCrossThreadSends();
            ending->WaitForReaderEnd(std::chrono::milliseconds(1));
        }
        // A delivery served above may have re-opened the channel, which then dealt with
        // this reader itself; the next round ends whatever reader it started.
        if (port == ending && readerThread.joinable()) readerThread.join();
    }
}

bool CSerialChannel::OpenPort(Window& ownerWindow, int number, int baud, char parity, int dataBits, int stopBits,
                              int mask, int bufferSize) {
    EndReader();
    if (port) port->ClosePort();
    port = std::make_shared<SharedSerialPort>();
    loop = &ownerWindow.Loop();
    owner = ownerWindow.Handle();
    portNumber = number;
    eventMask = mask;
    relay = std::make_shared<SerialRelay>(*loop, port, owner, portNumber, eventMask);
    writeBufferSize = std::max(bufferSize, 0);
    port->writes.Reset(static_cast<std::size_t>(writeBufferSize));
    if (!port->Ready()) return false;

    std::lock_guard guard(port->lock);
    port->portHandle = OpenSerialPort(portNumber, baud, parity, dataBits, stopBits, eventMask);
    return port->portHandle != kNoHandle;
}

bool CSerialChannel::StartReader() {
    if (!port || loop == nullptr) return false;
    if (readerThread.joinable()) {
        if (port->readerAlive != 0) return false;
        readerThread.join();
    }
    SerialReader reader{port, loop, relay->Handle(), ports.FailureTarget(), portNumber, eventMask, {}};
    // The owner's thread: every reply waits on its wake-up as well. Once per thread is
    // enough, and the reader starts at every page change.
    static thread_local const bool ownerAsked = (AskForShortWakeups(), true);
    (void)ownerAsked;
    port->readerAlive = 1;
    try {
        readerThread = std::thread([reader = std::move(reader)]() mutable { reader.Run(); });
    } catch (const std::system_error&) {
        port->readerAlive = 0;
        return false;
    }
    return true;
}

void CSerialChannel::WriteBytes(std::span<const std::uint8_t> bytes) {
    if (port) port->QueueWrite(bytes, portNumber);
}

void CSerialChannel::StopReader() {
    if (!port) return;
    port->RequestShutdown();
    // Without a running reader, or with one that cannot get back to the port before this
    // handler returns, the port is given up here and now.
    if (port->readerAlive == 0 || ReaderParkedBelowUs()) port->ClosePort();
}

bool CSerialChannel::IsOpen() const { return port && port->IsOpen(); }

bool CSerialChannel::ReaderAlive() const { return port && port->readerAlive != 0; }

}  // namespace mc
