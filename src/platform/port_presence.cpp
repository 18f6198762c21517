#include "platform/port_presence.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace mc {
namespace {

namespace fs = std::filesystem;

constexpr int kPortUnknown = 0;  // the kernel's type for a ttyS with no UART

bool IsCharacterDevice(const fs::path& path) {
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
    std::ifstream typeFile(fs::path(sysRoot) / "class" / "tty" / deviceName / "type");
    int type = kPortUnknown;
    if (!(typeFile >> type)) return true;
    return type != kPortUnknown;
}

}  // namespace

// Most ports of the listing lead nowhere: one stat settles those, before the name of the
// device is resolved link by link.
bool DevicePresent(const std::string& devicePath, const std::string& sysRoot) {
    if (!IsCharacterDevice(devicePath)) return false;
    std::error_code ec;
    const fs::path device = fs::canonical(devicePath, ec);
    if (ec) return false;
    const std::string name = device.filename().string();
    return !IsPlatformSerialName(name) || HasUart(name, sysRoot);
}

}  // namespace mc
