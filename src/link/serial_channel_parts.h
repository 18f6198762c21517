#pragma once
// The inside of CSerialChannel that its portable half (link/serial_channel.cpp) and the
// system's half (link/posix/, link/win32/) share: the port state the owner and one reader
// share, the relay, the reader's data, and the calls each system makes of its own handles.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "link/serial_channel.h"
#include "link/serial_write_queue.h"

namespace mc {

// The system's handles: a descriptor or a HANDLE, kNoHandle when there is none.
using SystemHandle = std::intptr_t;
inline constexpr SystemHandle kNoHandle = -1;

// Every event bit a port can be asked to watch.
inline constexpr int kKnownSerialEvents = 0x1FFF;

// The system's half. Events: the shutdown signal (a reader without a port sleeps on it) and
// the write signal, each set by any thread and taken by the reader.
SystemHandle MakeSerialEvent();
void SignalSerialEvent(SystemHandle event);
void CloseSerialEvent(SystemHandle event);
// Opens COM<portNumber> for exclusive use with the line settings applied, telling the link
// notes what it found; kNoHandle when it cannot.
SystemHandle OpenSerialPort(int portNumber, int baud, char parity, int dataBits, int stopBits, int eventMask);
void CloseSerialPort(SystemHandle port);

struct SharedSerialPort {
    std::mutex lock;  // the handle and readerAlive
    std::condition_variable readerEnded;
    SystemHandle portHandle = kNoHandle;
    // Held only to push or pop: the owner queues a write without waiting for the reader
    // to send those ahead of it.
    std::mutex writesLock;
    SerialWriteQueue writes;
    const SystemHandle shutdownEvent = MakeSerialEvent();
    const SystemHandle writeEvent = MakeSerialEvent();
    std::atomic<bool> shutdown{false};
    std::atomic<int> readerAlive{0};

    ~SharedSerialPort();
    bool Ready() const { return shutdownEvent != kNoHandle && writeEvent != kNoHandle; }

    bool IsOpen();
    void ClosePort();
    void RequestShutdown();
    // The signal goes with the bytes under the lock, so a signal never finds the queue
    // without the write it announced.
    void QueueWrite(std::span<const std::uint8_t> bytes, int portNumber);
    bool NextWrite(std::vector<std::uint8_t>& bytes);
    void DropWrites();
    void ReaderEnds();
    void WaitForReaderEnd(std::chrono::milliseconds atMost);
};

// The reader thread. It owns the port's handle while it runs: nobody else touches it until
// the reader has ended, or is parked in a delivery whose handler is running. Each port
// event's bytes go to the relay in one cross-thread send (Deliver).
class SerialReader {
public:
    std::shared_ptr<SharedSerialPort> port;
    EventLoop* loop = nullptr;
    WindowId relay = 0;
    WindowId failureTarget = 0;
    int portNumber = 0;
    int eventMask = 0;
    std::vector<std::uint8_t> outgoing;  // the bytes of the write in progress

    // The system's.
    void Run();

    SystemHandle CurrentPort();
    // Hands the bytes to the relay, waiting until the owner has handled them all.
    void Deliver(const std::uint8_t* bytes, std::size_t count);
    // Tells the main window once that the port has gone.
    void TellPortGone();
};

}  // namespace mc
