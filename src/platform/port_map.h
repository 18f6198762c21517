#pragma once
// "COMn" on Linux. A folder of symbolic links COM1 ... COM19 says which device each number
// is; a number without a link falls back to a fixed table, so a plain USB adapter works
// without any set-up.

#include <string>

namespace mc {

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 19;

// $MATRIX_PORT_MAP, else $XDG_CONFIG_HOME/matrix-control/ports, else
// ~/.config/matrix-control/ports; empty when no home can be found.
std::string PortMapDirectory();

// The fixed table: COM1-4 /dev/ttyS0-3, COM5-12 /dev/ttyUSB0-7, COM13-19 /dev/ttyACM0-6.
// Empty outside 1..19.
std::string DefaultPortDevice(int portNumber);

// The device to open for "COM<portNumber>": the map's entry when there is one (even a link
// that leads nowhere: the open then fails), else the fixed table. Empty outside 1..19.
std::string PortDevicePath(int portNumber);

// Points COM<portNumber> of the map at `devicePath`, replacing an entry, creating the folder
// if needed. False with the reason in `error` (when given).
bool LinkPort(int portNumber, const std::string& devicePath, std::string* error = nullptr);

}  // namespace mc
