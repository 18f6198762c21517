#pragma once
// "COMn". On Linux a folder of symbolic links COM1 ... COM19 says which device each number
// is; a number without a link falls back to a fixed table, so a plain USB adapter works
// without any set-up. On Windows COMn is the system's \\.\COMn, and a map entry lives
// in the process for its run.

#include <string>
#include <string_view>

namespace mc {

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 19;

// $MATRIX_PORT_MAP, else $XDG_CONFIG_HOME/matrix-control/ports, else
// ~/.config/matrix-control/ports; empty when no home can be found, and on Windows.
std::string PortMapDirectory();

// The fixed table: COM1-4 /dev/ttyS0-3, COM5-12 /dev/ttyUSB0-7, COM13-19 /dev/ttyACM0-6;
// on Windows \\.\COMn. Empty outside 1..19.
std::string DefaultPortDevice(int portNumber);

// The device to open for "COM<portNumber>": the map's entry when there is one (even a link
// that leads nowhere: the open then fails), else the fixed table. Empty outside 1..19.
std::string PortDevicePath(int portNumber);

// Whether `text` names a serial device itself rather than a COM number: an absolute path on
// Linux (/dev/ttyUSB0), a device name on Windows (\\.\COM25, for a port past COM19).
bool IsSerialDevicePath(const std::string& text);

// How a serial line is named on this system, for help texts: "COM1 ... COM19, …".
std::string_view SerialLineNames();

// Points COM<portNumber> of the map at `devicePath`, replacing an entry, creating the folder
// if needed. False with the reason in `error` (when given).
bool LinkPort(int portNumber, const std::string& devicePath, std::string* error = nullptr);

// A port map of this process's own for its run, empty at first, so that LinkPort changes
// nobody else's ports: on Linux a temporary folder that MATRIX_PORT_MAP names while the
// object lives.
class PrivatePortMap {
public:
    PrivatePortMap() = default;
    PrivatePortMap(const PrivatePortMap&) = delete;
    PrivatePortMap& operator=(const PrivatePortMap&) = delete;
    ~PrivatePortMap();

    // False with the reason in `error`.
    bool Make(std::string& error);

private:
    std::string folder_;
};

}  // namespace mc
