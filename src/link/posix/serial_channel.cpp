#include "link/serial_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "link/posix/termios_line.h"
#include "link/link_notes.h"
#include "link/messages.h"
#include "link/serial_diagnostic.h"
#include "link/serial_write_queue.h"
#include "platform/port_map.h"
#include "platform/short_wakeups.h"
#include "platform/window.h"

namespace mc {
namespace {

using Clock = std::chrono::steady_clock;

// A write may take a second per byte plus a second before it is given up.
constexpr int kWriteTimeoutPerByteMs = 1000;
constexpr int kWriteTimeoutConstantMs = 1000;

// Every event bit a port can be asked to watch.
constexpr int kKnownEvents = 0x1FFF;

struct Notification {
    int event;
    MessageId message;
};

// Sent after each port event for the bits of the mask, in this order.
constexpr Notification kNotifications[] = {
    {kCommCts, WM_SERIAL_CTS},   {kCommBreak, WM_SERIAL_BREAK},       {kCommError, WM_SERIAL_LINE_ERROR},
    {kCommRing, WM_SERIAL_RING}, {kCommRxFlag, WM_SERIAL_EVENTCHAR},
};

// The device a map entry or the fixed table leads to, links followed where they lead.
std::string DeviceName(const std::string& device) {
    std::error_code unresolved;
    const std::filesystem::path target = std::filesystem::canonical(device, unresolved);
    return unresolved ? device : target.string();
}

// Refused for permission, a device usually belongs to the dialout group: say which device
// and how to join it.
void DiagnoseRefusedOpen(const std::string& device, int error, int portNumber) {
    std::fprintf(stderr,
                 "WARNING:  COM%d (%s) cannot be opened: %s\n"
                 "Add your user to the dialout group (sudo usermod -aG dialout $USER), "
                 "then log in again.\n",
                 portNumber, DeviceName(device).c_str(), std::generic_category().message(error).c_str());
}

void Signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(eventFd, &one, sizeof one);
}

void Drain(int eventFd) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = read(eventFd, &count, sizeof count);
}

// A pseudo-terminal has no modem lines; there RTS is simply not there to raise.
int RaiseRts(int fd) {
    int rts = TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &rts) == 0 || errno == ENOTTY || errno == EINVAL) return 0;
    return errno;
}

}  // namespace

struct CSerialChannel::Port {
    std::mutex lock;  // the descriptor and readerAlive
    std::condition_variable readerEnded;
    int portHandle = -1;
    // Held only to push or pop: the owner queues a write without waiting for the reader
    // to send those ahead of it.
    std::mutex writesLock;
    SerialWriteQueue writes;
    const int shutdownEvent = eventfd(0, EFD_CLOEXEC);  // blocking: a reader without a port sleeps on it
    const int writeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> shutdown{false};
    std::atomic<int> readerAlive{0};

    ~Port() {
        ClosePort();
        if (shutdownEvent >= 0) close(shutdownEvent);
        if (writeEvent >= 0) close(writeEvent);
    }
    bool Ready() const { return shutdownEvent >= 0 && writeEvent >= 0; }

    bool IsOpen() {
        std::lock_guard guard(lock);
        return portHandle >= 0;
    }
    void ClosePort() {
        std::lock_guard guard(lock);
        if (portHandle < 0) return;
        // A pseudo-terminal keeps the exclusive mark after the last close, and only root
        // could open it again: take the mark off first.
        ioctl(portHandle, TIOCNXCL);
        close(portHandle);
        portHandle = -1;
    }
    void RequestShutdown() {
        shutdown = true;
        Signal(shutdownEvent);
    }
    // The signal goes with the bytes under the lock, so a signal never finds the queue
    // without the write it announced.
    void QueueWrite(std::span<const std::uint8_t> bytes, int portNumber) {
        std::lock_guard guard(writesLock);
        if (writes.Push(bytes, portNumber)) Signal(writeEvent);
    }
    bool NextWrite(std::vector<std::uint8_t>& bytes) {
        std::lock_guard guard(writesLock);
        return writes.Pop(bytes);
    }
    void DropWrites() {
        std::lock_guard guard(writesLock);
        writes.Clear();
    }
    void ReaderEnds() {
        {
            std::lock_guard guard(lock);
            readerAlive = 0;
        }
        readerEnded.notify_all();
    }
    void WaitForReaderEnd(std::chrono::milliseconds atMost) {
        std::unique_lock guard(lock);
        readerEnded.wait_for(guard, atMost, [this] { return readerAlive == 0; });
    }
};

// The first step that fails ends the list; the port is then used as it is.
namespace {

void ApplyPortSettings(int fd, int portNumber, int baud, char parity, int dataBits, int stopBits,
                       int eventMask) {
    char text[80];
    std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", baud, parity, dataBits, stopBits);
    struct Step {
        const char* name;
        int (*run)(termios& state, int fd, int eventMask, const char* text);  // 0 or an errno value
    };
    static constexpr Step kSteps[] = {
        {"SetCommMask()", [](termios&, int, int mask, const char*) { return (mask & ~kKnownEvents) != 0 ? EINVAL : 0; }},
        {"GetCommState()",
         [](termios& state, int fd, int, const char*) {
             if (tcgetattr(fd, &state) != 0) return errno;
             MakeRawLine(state);
             return 0;
         }},
        {"BuildCommDCB()",
         [](termios& state, int, int, const char* text) {
             const std::optional<LineSettings> settings = ParseLineSettings(text);
             if (!settings) return EINVAL;
             ApplyLineSettings(*settings, state);
             return 0;
         }},
        {"SetCommState()",
         [](termios& state, int fd, int, const char*) {
             return tcsetattr(fd, TCSANOW, &state) != 0 ? errno : RaiseRts(fd);
         }},
    };
    termios state{};
    for (const Step& step : kSteps) {
        if (const int error = step.run(state, fd, eventMask, text); error != 0) {
            DiagnoseSerial(step.name, error, portNumber);
            return;
        }
    }
}

}  // namespace

// The bytes of one port event, handed from the reader to the relay.
struct Batch {
    const std::uint8_t* bytes;
    std::size_t count;
};

// The reader hands each port event over in one cross-thread send; here, on the owner's
// thread, every byte becomes its own WM_SERIAL_RXCHAR, then come the mask's notifications.
// A thread round trip per byte would cap the line far below what a page can take. Passing
// through here also tells the channel when its reader is blocked in a handler further down
// the owner's own stack.
class CSerialChannel::Relay final : public Window, public std::enable_shared_from_this<Relay> {
public:
    Relay(EventLoop& loop, std::shared_ptr<Port> port, WindowId target, int portNumber, int eventMask)
        : Window(loop), port_(std::move(port)), target_(target), portNumber_(portNumber), eventMask_(eventMask) {}
    bool Delivering() const { return delivering_; }

protected:
    void OnMessage(MessageId, WPARAM wParam, LPARAM) override {
        // A handler may re-open or destroy the channel; this relay lives until we return.
        const std::shared_ptr<Relay> keepAlive = shared_from_this();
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

    const std::shared_ptr<Port> port_;
    const WindowId target_;
    const int portNumber_;
    const int eventMask_;
    bool delivering_ = false;
};

// The reader thread. It owns the port's descriptor while it runs: nobody else touches it
// until the reader has ended, or is parked in a delivery whose handler is running.
class CSerialChannel::Reader {
public:
    std::shared_ptr<Port> port;
    EventLoop* loop = nullptr;
    WindowId relay = 0;
    WindowId failureTarget = 0;
    int portNumber = 0;
    int eventMask = 0;
    std::vector<std::uint8_t> outgoing;  // the bytes of the write in progress

    void Run() {
        AskForShortWakeups();  // a reply waits on this thread's wake-up
        const int fd = CurrentPort();
        if (fd >= 0) tcflush(fd, TCIOFLUSH);
        while (!port->shutdown) {
            pollfd waitSet[3] = {
                {port->shutdownEvent, POLLIN, 0},
                {fd, static_cast<short>((eventMask & kCommRxChar) != 0 ? POLLIN : 0), 0},
                {port->writeEvent, POLLIN, 0},
            };
            if (poll(waitSet, 3, -1) < 0) {
                if (errno == EINTR) continue;
                PortGone();
                break;
            }
            if (port->shutdown) break;
            if (waitSet[1].revents != 0 && !PortEvent(fd, waitSet[1].revents)) {
                PortGone();
                break;
            }
            // The owner may have stopped this reader while a delivery waited on it; the
            // port is closed then, and its number may already belong to someone else.
            if (port->shutdown) break;
            if ((waitSet[2].revents & POLLIN) != 0) Write(fd);
        }
        port->ClosePort();
        port->ReaderEnds();
    }

private:
    int CurrentPort() {
        std::lock_guard guard(port->lock);
        return port->portHandle;
    }

    // Reads what is queued and hands it to the relay, waiting until the owner has handled
    // it all. False when the port has gone.
    bool PortEvent(int fd, short revents) {
        const bool hungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if ((eventMask & kCommRxChar) == 0) return !hungUp;
        std::uint8_t bytes[512];
        ssize_t got = 0;
        do got = read(fd, bytes, sizeof bytes);
        while (got < 0 && errno == EINTR);
        if (got < 0 && errno == EAGAIN) return !hungUp;
        if (got < 0) DiagnoseSerial("GetOverlappedResults() in ReadFile()", errno, portNumber);
        if (got <= 0) return false;
        const Batch batch{bytes, static_cast<std::size_t>(got)};
        if (!port->shutdown) loop->Send(relay, 0, reinterpret_cast<WPARAM>(&batch), 0);
        return true;
    }

    // Tells the main window once, then reads no more and waits for the shutdown signal.
    void PortGone() {
        if (failureTarget != 0) loop->Post(failureTarget, WM_MAIN_REQUEST, kRequestSerialFailed, 0);
        std::uint64_t count = 0;
        while (!port->shutdown)
            if (read(port->shutdownEvent, &count, sizeof count) < 0 && errno != EINTR) return;
    }

    // Sends every write waiting, oldest first, each whole. Before each, the bytes received
    // and not yet read are dropped, never what earlier writes left still leaving the port.
    // A write that fails or runs out of time is dropped with those waiting behind it.
    // The writes hold `lock`, so the owner cannot close the port under them; a stop still
    // ends them at once through the shutdown signal. New writes queue meanwhile.
    void Write(int fd) {
        std::lock_guard guard(port->lock);
        Drain(port->writeEvent);
        while (port->NextWrite(outgoing)) {
            if (port->shutdown || fd < 0 || fd != port->portHandle) return;
            tcflush(fd, TCIFLUSH);
            if (!WriteWhole(fd)) {
                port->DropWrites();
                return;
            }
        }
    }

    // False when the port fails, the time runs out or the channel stops.
    bool WriteWhole(int fd) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutPerByteMs) *
                                                 static_cast<std::int64_t>(outgoing.size()) +
                              std::chrono::milliseconds(kWriteTimeoutConstantMs);
        std::size_t sent = 0;
        while (sent < outgoing.size()) {
            const ssize_t n = write(fd, outgoing.data() + sent, outgoing.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd waitSet[2] = {{fd, POLLOUT, 0}, {port->shutdownEvent, POLLIN, 0}};
            const int ready = poll(waitSet, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || port->shutdown || (waitSet[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
                return false;
        }
        return true;
    }
};

CSerialChannel::CSerialChannel(const SerialPorts& serialPorts) : ports(serialPorts) {}

CSerialChannel::~CSerialChannel() {
    EndReader();
    if (port) port->ClosePort();
}

bool CSerialChannel::ReaderParkedBelowUs() const { return relay && relay->Delivering(); }

void CSerialChannel::EndReader() {
    while (readerThread.joinable()) {
        const std::shared_ptr<Port> ending = port;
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
    port = std::make_shared<Port>();
    loop = &ownerWindow.Loop();
    owner = ownerWindow.Handle();
    portNumber = number;
    eventMask = mask;
    relay = std::make_shared<Relay>(*loop, port, owner, portNumber, eventMask);
    writeBufferSize = std::max(bufferSize, 0);
    port->writes.Reset(static_cast<std::size_t>(writeBufferSize));
    if (!port->Ready()) return false;

    std::lock_guard guard(port->lock);
    const std::string device = PortDevicePath(portNumber);
    if (device.empty()) return false;
    const std::string deviceName = DeviceName(device);
    const std::string named = "COM" + std::to_string(portNumber) + " (" + deviceName + ")";
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;  // the note's listeners may change errno
        NoteLink(true, named + ": " + ErrorText(error));
        if (error == EACCES || error == EPERM) DiagnoseRefusedOpen(device, error, portNumber);
        return false;
    }
    // Only a terminal is a serial port, and only one user at a time may have it.
    if (isatty(fd) == 0) {
        NoteLink(true, named + ": not a serial port");
        close(fd);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        NoteLink(true, named + ": in use by another program");
        close(fd);
        return false;
    }
    NoteLink(false, "COM" + std::to_string(portNumber) + " opened " + deviceName);
    ApplyPortSettings(fd, portNumber, baud, parity, dataBits, stopBits, eventMask);
    tcflush(fd, TCIOFLUSH);
    port->portHandle = fd;
    return true;
}

bool CSerialChannel::StartReader() {
    if (!port || loop == nullptr) return false;
    if (readerThread.joinable()) {
        if (port->readerAlive != 0) return false;
        readerThread.join();
    }
    Reader reader{port, loop, relay->Handle(), ports.FailureTarget(), portNumber, eventMask, {}};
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
