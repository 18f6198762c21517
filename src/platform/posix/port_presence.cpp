#include "platform/posix/port_presence.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace mc {
namespace {

constexpr int kPortUnknown = 0;  // the kernel's type for a ttyS with no UART

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// ttyS followed by a number: the built-in serial ports.
bool IsPlatformSerialName(const std::string& name) {
    constexpr std::string_view kPrefix = "ttyS";
    return name.size() > kPrefix.size() && name.starts_with(kPrefix) &&
           name.find_first_not_of("0123456789", kPrefix.size()) == std::string::npos;
}

// A missing or unreadable type file counts as a UART: without sysfs (a container, another
// kernel layout) hiding the port would leave the operator no way to choose it, while the
// open at Connect still tells whether it works.
bool HasUart(const std::string& deviceName, const std::string& sysRoot) {
    std::ifstream typeFile(sysRoot + "/class/tty/" + deviceName + "/type");
    int type = kPortUnknown;
    if (!(typeFile >> type)) return true;
    return type != kPortUnknown;
}

}  // namespace

// Most ports of the listing lead nowhere: one stat settles those, before the name of the
// device is resolved link by link.
bool DevicePresent(const std::string& devicePath, const std::string& sysRoot) {
    if (!IsCharacterDevice(devicePath)) return false;
    char resolved[PATH_MAX];
    if (!realpath(devicePath.c_str(), resolved)) return false;
    const std::string_view device = resolved;
    const std::string name(device.substr(device.rfind('/') + 1));
    return !IsPlatformSerialName(name) || HasUart(name, sysRoot);
}

}  // namespace mc
