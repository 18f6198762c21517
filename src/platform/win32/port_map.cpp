#include "platform/port_map.h"

#include <map>
#include <mutex>

namespace mc {
namespace {

bool ValidPort(int portNumber) { return portNumber >= kFirstComPort && portNumber <= kLastComPort; }

// Windows names its ports itself: a map entry lives in the process, for its run only.
struct ProcessPortMap {
    std::mutex lock;
    std::map<int, std::string> devices;
};

ProcessPortMap& Map() {
    static ProcessPortMap map;
    return map;
}

}  // namespace

std::string PortMapDirectory() { return ""; }

std::string DefaultPortDevice(int portNumber) {
    return ValidPort(portNumber) ? "\\\\.\\COM" + std::to_string(portNumber) : "";
}

std::string PortDevicePath(int portNumber) {
    if (!ValidPort(portNumber)) return "";
    ProcessPortMap& map = Map();
    std::lock_guard guard(map.lock);
    const auto entry = map.devices.find(portNumber);
    return entry != map.devices.end() ? entry->second : DefaultPortDevice(portNumber);
}

bool IsSerialDevicePath(const std::string& text) { return text.rfind("\\\\.\\", 0) == 0; }

std::string_view SerialLineNames() {
    return "COM1 ... COM19, the system's own serial ports, or a device name such as \\\\.\\COM25 for a "
           "port past COM19";
}

bool LinkPort(int portNumber, const std::string& devicePath, std::string* error) {
    if (!ValidPort(portNumber)) {
        if (error != nullptr) *error = "no such port: COM" + std::to_string(portNumber);
        return false;
    }
    ProcessPortMap& map = Map();
    std::lock_guard guard(map.lock);
    map.devices[portNumber] = devicePath;
    return true;
}

bool PrivatePortMap::Make(std::string&) { return true; }

PrivatePortMap::~PrivatePortMap() = default;

}  // namespace mc
