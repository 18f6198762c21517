// The system's half of CSerialChannel on Windows: \\.\COMn opened for exclusive, overlapped
// use; events for the shutdown and write signals; a reader that waits on a pending read of
// one byte, the shutdown and the writes at once, then takes what else has come. The pending
// read is the wait for data: it needs none of the modem lines WaitCommEvent watches, which a
// pseudo-terminal behind Wine's COM port lacks (there WaitCommEvent never completes). The
// pending read and the writes each have an OVERLAPPED of their own, as do the reads of what
// has come: shared, one's completion is taken for the other's, and bytes are lost.
#include "link/serial_channel_parts.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "link/link_notes.h"
#include "link/messages.h"
#include "link/serial_diagnostic.h"
#include "platform/port_map.h"
#include "platform/short_wakeups.h"
#include "platform/win32/wide_text.h"

namespace mc {
namespace {

// A write may take a second per byte plus a second before it is given up.
constexpr DWORD kWriteTimeoutPerByteMs = 1000;
constexpr DWORD kWriteTimeoutConstantMs = 1000;
// How long the reader waits for the system to give back a cancelled read's OVERLAPPED.
constexpr DWORD kCancelWaitMs = 2000;

HANDLE AsHandle(SystemHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// An event with its OVERLAPPED: one per kind of operation in flight.
struct Operation {
    OVERLAPPED overlapped{};
    Operation() { overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Operation() {
        if (overlapped.hEvent != nullptr) ::CloseHandle(overlapped.hEvent);
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    bool Ready() const { return overlapped.hEvent != nullptr; }
    HANDLE Event() const { return overlapped.hEvent; }
    // Starts afresh: the event unset, the offsets (meaningless for a port) zero.
    OVERLAPPED* Start() {
        ::ResetEvent(overlapped.hEvent);
        HANDLE event = overlapped.hEvent;
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event;
        return &overlapped;
    }
};

// The first step that fails ends the list; the port is then used as it is.
void ApplyPortSettings(HANDLE port, int portNumber, int baud, char parity, int dataBits, int stopBits, int eventMask) {
    char text[80];
    std::snprintf(text, sizeof text, "baud=%d parity=%c data=%d stop=%d", baud, parity, dataBits, stopBits);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    struct Step {
        const char* name;
        bool (*run)(HANDLE port, DCB& dcb, int eventMask, const char* text);
    };
    static constexpr Step kSteps[] = {
        {"SetCommMask()", [](HANDLE port, DCB&, int mask, const char*) {
             return (mask & ~kKnownSerialEvents) == 0 && ::SetCommMask(port, static_cast<DWORD>(mask)) != 0;
         }},
        {"GetCommState()", [](HANDLE port, DCB& dcb, int, const char*) { return ::GetCommState(port, &dcb) != 0; }},
        {"BuildCommDCB()",
         [](HANDLE, DCB& dcb, int, const char* text) {
             if (::BuildCommDCBA(text, &dcb) == 0) return false;
             // Raw binary bytes, no flow control; RTS and DTR raised as plain outputs.
             dcb.fBinary = TRUE;
             dcb.fOutxCtsFlow = FALSE;
             dcb.fOutxDsrFlow = FALSE;
             dcb.fDsrSensitivity = FALSE;
             dcb.fOutX = FALSE;
             dcb.fInX = FALSE;
             dcb.fNull = FALSE;
             dcb.fAbortOnError = FALSE;
             dcb.fRtsControl = RTS_CONTROL_ENABLE;
             dcb.fDtrControl = DTR_CONTROL_ENABLE;
             return true;
         }},
        {"SetCommState()", [](HANDLE port, DCB& dcb, int, const char*) { return ::SetCommState(port, &dcb) != 0; }},
        {"SetCommTimeouts()",
         [](HANDLE port, DCB&, int, const char*) {
             // A read waits for as many bytes as it asks; a write gets its time per byte.
             COMMTIMEOUTS timeouts{0, 0, 0, kWriteTimeoutPerByteMs, kWriteTimeoutConstantMs};
             return ::SetCommTimeouts(port, &timeouts) != 0;
         }},
    };
    for (const Step& step : kSteps) {
        if (!step.run(port, dcb, eventMask, text)) {
            DiagnoseSerial(step.name, static_cast<int>(::GetLastError()), portNumber);
            return;
        }
    }
}

}  // namespace

SystemHandle MakeSerialEvent() {
    // Manual-reset: the shutdown signal stays set; the reader resets the write signal itself.
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event != nullptr ? reinterpret_cast<SystemHandle>(event) : kNoHandle;
}

void SignalSerialEvent(SystemHandle event) { ::SetEvent(AsHandle(event)); }

void CloseSerialEvent(SystemHandle event) {
    if (event != kNoHandle) ::CloseHandle(AsHandle(event));
}

SystemHandle OpenSerialPort(int portNumber, int baud, char parity, int dataBits, int stopBits, int eventMask) {
    const std::string device = PortDevicePath(portNumber);
    if (device.empty()) return kNoHandle;
    const std::string named = "COM" + std::to_string(portNumber) + " (" + device + ")";
    // No sharing: one user at a time.
    HANDLE port = ::CreateFileW(Widen(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        NoteLink(true, named + ": " + (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                                           ? std::string("in use by another program")
                                           : ErrorText(static_cast<int>(error))));
        return kNoHandle;
    }
    DCB probe{};
    probe.DCBlength = sizeof probe;
    if (::GetFileType(port) != FILE_TYPE_CHAR || ::GetCommState(port, &probe) == 0) {
        NoteLink(true, named + ": not a serial port");
        ::CloseHandle(port);
        return kNoHandle;
    }
    NoteLink(false, "COM" + std::to_string(portNumber) + " opened " + device);
    ApplyPortSettings(port, portNumber, baud, parity, dataBits, stopBits, eventMask);
    ::PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    return reinterpret_cast<SystemHandle>(port);
}

void CloseSerialPort(SystemHandle port) { ::CloseHandle(AsHandle(port)); }

namespace {

// Reads into `bytes` what has come after the first byte, without waiting. The bytes read, or
// -1 when the port has gone.
int ReadQueued(SerialReader& reader, HANDLE port, Operation& take, std::span<std::uint8_t> bytes) {
    DWORD errors = 0;
    COMSTAT status{};
    if (::ClearCommError(port, &errors, &status) == 0) return -1;
    const DWORD wanted = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(bytes.size()));
    DWORD got = 0;
    if (wanted == 0) return 0;
    if (::ReadFile(port, bytes.data(), wanted, &got, take.Start()) == 0 &&
        (::GetLastError() != ERROR_IO_PENDING || ::GetOverlappedResult(port, &take.overlapped, &got, TRUE) == 0)) {
        DiagnoseSerial("ReadFile()", static_cast<int>(::GetLastError()), reader.portNumber);
        return -1;
    }
    return static_cast<int>(got);
}

// False when the port fails, the time runs out or the channel stops.
bool WriteWhole(SerialReader& reader, HANDLE port, Operation& write) {
    const std::vector<std::uint8_t>& outgoing = reader.outgoing;
    DWORD sent = 0;
    if (::WriteFile(port, outgoing.data(), static_cast<DWORD>(outgoing.size()), &sent, write.Start()) == 0) {
        if (::GetLastError() != ERROR_IO_PENDING) return false;
        HANDLE waitSet[2] = {write.Event(), AsHandle(reader.port->shutdownEvent)};
        if (::WaitForMultipleObjects(2, waitSet, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(port, &write.overlapped);
            ::GetOverlappedResult(port, &write.overlapped, &sent, TRUE);
            return false;
        }
        if (::GetOverlappedResult(port, &write.overlapped, &sent, FALSE) == 0) return false;
    }
    return sent == outgoing.size();  // short: the write time-out ran out
}

// Sends every write waiting, oldest first, each whole. Before each, the bytes received and
// not yet read are dropped, never what earlier writes left still leaving the port. A write
// that fails or runs out of time is dropped with those waiting behind it. The writes hold
// `lock`, so the owner cannot close the port under them; a stop still ends them at once
// through the shutdown signal. New writes queue meanwhile.
void Write(SerialReader& reader, HANDLE port, Operation& write) {
    SharedSerialPort& shared = *reader.port;
    std::lock_guard guard(shared.lock);
    ::ResetEvent(AsHandle(shared.writeEvent));
    while (shared.NextWrite(reader.outgoing)) {
        if (shared.shutdown || AsHandle(shared.portHandle) != port) return;
        ::PurgeComm(port, PURGE_RXCLEAR);
        if (!WriteWhole(reader, port, write)) {
            shared.DropWrites();
            return;
        }
    }
}

// Tells the main window once, then reads no more and waits for the shutdown signal.
void PortGone(SerialReader& reader) {
    reader.TellPortGone();
    ::WaitForSingleObject(AsHandle(reader.port->shutdownEvent), INFINITE);
}

}  // namespace

void SerialReader::Run() {
    AskForShortWakeups();  // a reply waits on this thread's wake-up
    HANDLE device = AsHandle(CurrentPort());
    Operation first, take, write;
    const bool usable = device != INVALID_HANDLE_VALUE && first.Ready() && take.Ready() && write.Ready();
    if (usable) ::PurgeComm(device, PURGE_RXCLEAR | PURGE_TXCLEAR);
    const bool reading = (eventMask & kCommRxChar) != 0;
    bool pending = false;  // the read of the first byte is in flight
    std::uint8_t bytes[512];
    if (!usable) PortGone(*this);
    while (usable && !port->shutdown) {
        DWORD got = 0;
        if (reading && !pending) {
            if (::ReadFile(device, bytes, 1, &got, first.Start()) == 0) {
                if (::GetLastError() != ERROR_IO_PENDING) {
                    DiagnoseSerial("ReadFile()", static_cast<int>(::GetLastError()), portNumber);
                    PortGone(*this);
                    break;
                }
                pending = true;
            }
        }
        if (pending) {
            HANDLE waitSet[3] = {AsHandle(port->shutdownEvent), first.Event(), AsHandle(port->writeEvent)};
            const DWORD woken = ::WaitForMultipleObjects(3, waitSet, FALSE, INFINITE);
            if (woken == WAIT_OBJECT_0 || port->shutdown) break;
            if (woken == WAIT_OBJECT_0 + 2) {
                Write(*this, device, write);
                continue;
            }
            pending = false;
            if (woken != WAIT_OBJECT_0 + 1 || ::GetOverlappedResult(device, &first.overlapped, &got, FALSE) == 0) {
                DiagnoseSerial("GetOverlappedResults() in ReadFile()", static_cast<int>(::GetLastError()), portNumber);
                PortGone(*this);
                break;
            }
        } else if (!reading) {
            HANDLE waitSet[2] = {AsHandle(port->shutdownEvent), AsHandle(port->writeEvent)};
            if (::WaitForMultipleObjects(2, waitSet, FALSE, INFINITE) != WAIT_OBJECT_0 + 1 || port->shutdown) break;
            Write(*this, device, write);
            continue;
        }
        if (got == 0) continue;
        const int more = ReadQueued(*this, device, take, std::span(bytes).subspan(1));
        if (more < 0) {
            PortGone(*this);
            break;
        }
        Deliver(bytes, 1 + static_cast<std::size_t>(more));
        // Bytes that keep coming complete every read at once: the writes must not wait for a
        // quiet line.
        if (::WaitForSingleObject(AsHandle(port->writeEvent), 0) == WAIT_OBJECT_0 && !port->shutdown)
            Write(*this, device, write);
    }
    // The system still writes into the read's OVERLAPPED and buffer until it gives them back.
    if (pending) {
        {
            std::lock_guard guard(port->lock);
            if (AsHandle(port->portHandle) == device) ::CancelIoEx(device, &first.overlapped);
        }
        ::WaitForSingleObject(first.Event(), kCancelWaitMs);
    }
    port->ClosePort();
    port->ReaderEnds();
}

}  // namespace mc
