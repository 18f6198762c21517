#pragma once
// The real serial channel: "COM%d" opened for exclusive use (POSIX: a termios tty through the
// port map; Windows: \\.\COMn with overlapped I/O), and one reader thread per started
// channel that waits on shutdown, port data and write requests at once and hands every
// received byte to the owner synchronously. The system's part is in link/posix/ and
// link/win32/.

#include <memory>
#include <thread>

#include "platform/serial.h"

namespace mc {

class EventLoop;
struct SharedSerialPort;  // what the owner and one reader share; the reader keeps its own alive
class SerialRelay;        // on the owner's thread: turns what the reader read into deliveries

class CSerialChannel : public SerialChannel {
public:
    explicit CSerialChannel(const SerialPorts& ports);
    ~CSerialChannel() override;
    CSerialChannel(const CSerialChannel&) = delete;
    CSerialChannel& operator=(const CSerialChannel&) = delete;

    bool OpenPort(Window& owner, int portNumber, int baud, char parity, int dataBits, int stopBits,
                  int eventMask, int writeBufferSize) override;
    bool StartReader() override;
    void WriteBytes(std::span<const std::uint8_t> bytes) override;
    void StopReader() override;
    bool IsOpen() const override;
    bool ReaderAlive() const override;

private:
    // Ends the running reader, serving its deliveries meanwhile. A reader parked in a
    // delivery that runs further down this very stack cannot end before we return: it
    // loses its port now and ends by itself later.
    void EndReader();
    // The reader is blocked in a delivery whose handler is on this thread's stack.
    bool ReaderParkedBelowUs() const;

    const SerialPorts& ports;
    std::shared_ptr<SharedSerialPort> port;  // portHandle, readerAlive, the writes waiting, their locks, events
    std::shared_ptr<SerialRelay> relay;
    std::thread readerThread;
    EventLoop* loop = nullptr;
    WindowId owner = 0;
    int portNumber = 0;
    int eventMask = 0;
    int writeBufferSize = 0;
};

}  // namespace mc
