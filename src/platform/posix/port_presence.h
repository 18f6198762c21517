#pragma once
// Whether a COM port is there, told from the file system alone: listing ports must not open
// them, since an open raises DTR (resetting many USB boards) and a flush would eat another
// program's unread bytes.

#include <string>

namespace mc {

inline constexpr const char* kSysRoot = "/sys";

// True when `devicePath`, its links followed, is a character device. A ttyS device counts
// only when `sysRoot`/class/tty/ttySn/type is not 0: the kernel makes ttyS0-3 even with no
// UART behind them.
bool DevicePresent(const std::string& devicePath, const std::string& sysRoot = kSysRoot);

}  // namespace mc
