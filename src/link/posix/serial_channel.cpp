// The system's half of CSerialChannel on POSIX: a termios tty through the port map, opened
// non-blocking for exclusive use; eventfds for the shutdown and write signals; a reader
// that waits on all three in poll().
#include "link/serial_channel_parts.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "link/posix/termios_line.h"
#include "link/link_notes.h"
#include "link/messages.h"
#include "link/serial_diagnostic.h"
#include "platform/port_map.h"
#include "platform/short_wakeups.h"

namespace mc {
namespace {

using Clock = std::chrono::steady_clock;

// A write may take a second per byte plus a second before it is given up.
constexpr int kWriteTimeoutPerByteMs = 1000;
constexpr int kWriteTimeoutConstantMs = 1000;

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

void ApplyPortSettings(int fd, int portNumber, int baud, char parity, int dataBits, int stopBits,
                       int eventMask) {
    char text[80];
    std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", baud, parity, dataBits, stopBits);
    struct Step {
        const char* name;
        int (*run)(termios& state, int fd, int eventMask, const char* text);  // 0 or an errno value
    };
    static constexpr Step kSteps[] = {
        {"SetCommMask()", [](termios&, int, int mask, const char*) { return (mask & ~kKnownSerialEvents) != 0 ? EINVAL : 0; }},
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


SystemHandle MakeSerialEvent() {
    // Blocking: a reader without a port sleeps on its shutdown signal.
    const int fd = eventfd(0, EFD_CLOEXEC);
    return fd >= 0 ? fd : kNoHandle;
}

void SignalSerialEvent(SystemHandle event) { Signal(static_cast<int>(event)); }

void CloseSerialEvent(SystemHandle event) {
    if (event != kNoHandle) close(static_cast<int>(event));
}

SystemHandle OpenSerialPort(int portNumber, int baud, char parity, int dataBits, int stopBits, int eventMask) {
    const std::string device = PortDevicePath(portNumber);
    if (device.empty()) return kNoHandle;
    const std::string deviceName = DeviceName(device);
    const std::string named = "COM" + std::to_string(portNumber) + " (" + deviceName + ")";
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;  // the note's listeners may change errno
        NoteLink(true, named + ": " + ErrorText(error));
        if (error == EACCES || error == EPERM) DiagnoseRefusedOpen(device, error, portNumber);
        return kNoHandle;
    }
    // Only a terminal is a serial port, and only one user at a time may have it.
    if (isatty(fd) == 0) {
        NoteLink(true, named + ": not a serial port");
        close(fd);
        return kNoHandle;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        NoteLink(true, named + ": in use by another program");
        close(fd);
        return kNoHandle;
    }
    NoteLink(false, "COM" + std::to_string(portNumber) + " opened " + deviceName);
    ApplyPortSettings(fd, portNumber, baud, parity, dataBits, stopBits, eventMask);
    tcflush(fd, TCIOFLUSH);
    return fd;
}

void CloseSerialPort(SystemHandle port) {
    const int fd = static_cast<int>(port);
    // A pseudo-terminal keeps the exclusive mark after the last close, and only root could
    // open it again: take the mark off first.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

namespace {

// Reads what is queued and hands it to the relay, waiting until the owner has handled it
// all. False when the port has gone.
bool PortEvent(SerialReader& reader, int fd, short revents) {
    const bool hungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if ((reader.eventMask & kCommRxChar) == 0) return !hungUp;
    std::uint8_t bytes[512];
    ssize_t got = 0;
    do got = read(fd, bytes, sizeof bytes);
    while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN) return !hungUp;
    if (got < 0) DiagnoseSerial("GetOverlappedResults() in ReadFile()", errno, reader.portNumber);
    if (got <= 0) return false;
    reader.Deliver(bytes, static_cast<std::size_t>(got));
    return true;
}

// Tells the main window once, then reads no more and waits for the shutdown signal.
void PortGone(SerialReader& reader) {
    reader.TellPortGone();
    std::uint64_t count = 0;
    const int shutdownEvent = static_cast<int>(reader.port->shutdownEvent);
    while (!reader.port->shutdown)
        if (read(shutdownEvent, &count, sizeof count) < 0 && errno != EINTR) return;
}

// False when the port fails, the time runs out or the channel stops.
bool WriteWhole(SerialReader& reader, int fd) {
    const std::vector<std::uint8_t>& outgoing = reader.outgoing;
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
        pollfd waitSet[2] = {{fd, POLLOUT, 0}, {static_cast<int>(reader.port->shutdownEvent), POLLIN, 0}};
        const int ready = poll(waitSet, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || reader.port->shutdown || (waitSet[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return false;
    }
    return true;
}

// Sends every write waiting, oldest first, each whole. Before each, the bytes received and
// not yet read are dropped, never what earlier writes left still leaving the port. A write
// that fails or runs out of time is dropped with those waiting behind it. The writes hold
// `lock`, so the owner cannot close the port under them; a stop still ends them at once
// through the shutdown signal. New writes queue meanwhile.
void Write(SerialReader& reader, int fd) {
    SharedSerialPort& port = *reader.port;
    std::lock_guard guard(port.lock);
    Drain(static_cast<int>(port.writeEvent));
    while (port.NextWrite(reader.outgoing)) {
        if (port.shutdown || fd < 0 || fd != port.portHandle) return;
        tcflush(fd, TCIFLUSH);
        if (!WriteWhole(reader, fd)) {
            port.DropWrites();
            return;
        }
    }
}

}  // namespace

void SerialReader::Run() {
    AskForShortWakeups();  // a reply waits on this thread's wake-up
    const int fd = static_cast<int>(CurrentPort());
    if (fd >= 0) tcflush(fd, TCIOFLUSH);
    while (!port->shutdown) {
        pollfd waitSet[3] = {
            {static_cast<int>(port->shutdownEvent), POLLIN, 0},
            {fd, static_cast<short>((eventMask & kCommRxChar) != 0 ? POLLIN : 0), 0},
            {static_cast<int>(port->writeEvent), POLLIN, 0},
        };
        if (poll(waitSet, 3, -1) < 0) {
            if (errno == EINTR) continue;
            PortGone(*this);
            break;
        }
        if (port->shutdown) break;
        if (waitSet[1].revents != 0 && !PortEvent(*this, fd, waitSet[1].revents)) {
            PortGone(*this);
            break;
        }
        // The owner may have stopped this reader while a delivery waited on it; the port is
        // closed then, and its number may already belong to someone else.
        if (port->shutdown) break;
        if ((waitSet[2].revents & POLLIN) != 0) Write(*this, fd);
    }
    port->ClosePort();
    port->ReaderEnds();
}

}  // namespace mc
