#pragma once
// A serial channel moves bytes between one window and a COM port: it opens "COM%d", runs
// a reader that hands every received byte to the owner as WM_SERIAL_RXCHAR (synchronously,
// one at a time, on the owner's thread) and writes bytes on the owner's behalf.
// Real: CSerialChannel (src/link), on termios or Win32 serial I/O. Simulated: src/sim, for
// virtual time.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/port_watch.h"
#include "platform/types.h"

namespace mc {

class EventLoop;
class Window;

class SerialChannel {
public:
    virtual ~SerialChannel() = default;
    // Opens (or re-opens) port `portNumber`, stopping a running reader first; does not start
    // the reader. False when the port cannot be opened.
    virtual bool OpenPort(Window& owner, int portNumber, int baud, char parity, int dataBits, int stopBits,
                          int eventMask, int writeBufferSize) = 0;
    virtual bool StartReader() = 0;
    // Hands the bytes to the reader for transmission and returns at once. A write sent while
    // another is pending waits behind it: writes reach the wire whole and in order.
    virtual void WriteBytes(std::span<const std::uint8_t> bytes) = 0;
    // Asks the reader to close the port and end; returns at once.
    virtual void StopReader() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool ReaderAlive() const = 0;
};

// Makes the channels of the pages. Failures of a running reader are posted to the window
// named by SetFailureTarget as WM_MAIN_REQUEST 3.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual std::unique_ptr<SerialChannel> CreateChannel() = 0;
    // Whether port `portNumber` is there to be opened, asked without opening it: an open
    // disturbs the device and whoever else holds the port. A maker of no channels has none.
    virtual bool PortPresent(int /*portNumber*/) const { return false; }
    // Tells `changed` when PortPresent may answer otherwise for some port; null when no
    // notifications can be had, and the caller asks after the ports on a timer.
    virtual std::unique_ptr<PortWatch> WatchPorts(EventLoop& /*loop*/, PortsChanged /*changed*/) { return nullptr; }
    void SetFailureTarget(WindowId mainWindow) { failureTarget_ = mainWindow; }
    WindowId FailureTarget() const { return failureTarget_; }

private:
    WindowId failureTarget_ = 0;
};

}  // namespace mc
