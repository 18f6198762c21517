#include "platform/port_map.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace mc {
namespace {

namespace fs = std::filesystem;

struct PortRange {
    int firstPort;
    int lastPort;
    const char* devicePrefix;  // the first port of the range is <prefix>0
};

constexpr PortRange kDefaultPorts[] = {
    {1, 4, "/dev/ttyS"},
    {5, 12, "/dev/ttyUSB"},
    {13, 19, "/dev/ttyACM"},
};

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::string EntryName(int portNumber) { return "COM" + std::to_string(portNumber); }

bool ValidPort(int portNumber) { return portNumber >= kFirstComPort && portNumber <= kLastComPort; }

}  // namespace

std::string PortMapDirectory() {
    if (std::string overridden = EnvironmentValue("MATRIX_PORT_MAP"); !overridden.empty()) return overridden;
    if (std::string config = EnvironmentValue("XDG_CONFIG_HOME"); !config.empty())
        return config + "/matrix-control/ports";
    std::string home = HomeDirectory();
    return home.empty() ? "" : home + "/.config/matrix-control/ports";
}

std::string DefaultPortDevice(int portNumber) {
    for (const PortRange& range : kDefaultPorts)
        if (portNumber >= range.firstPort && portNumber <= range.lastPort)
            return range.devicePrefix + std::to_string(portNumber - range.firstPort);
    return "";
}

std::string PortDevicePath(int portNumber) {
    if (!ValidPort(portNumber)) return "";
    // The listing asks this of every port: a plain lstat, without a path object's parsing.
    if (std::string entry = PortMapDirectory(); !entry.empty()) {
        if (entry.back() != '/') entry += '/';
        entry += EntryName(portNumber);
        struct stat link{};
        if (lstat(entry.c_str(), &link) == 0) return entry;  // a dangling link too
    }
    return DefaultPortDevice(portNumber);
}

bool IsSerialDevicePath(const std::string& text) { return !text.empty() && text.front() == '/'; }

std::string_view SerialLineNames() {
    return "COM1 ... COM19, resolved by the port map, or a device such as /dev/ttyUSB0 or /dev/serial/by-id/...";
}

bool LinkPort(int portNumber, const std::string& devicePath, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return false;
    };
    if (!ValidPort(portNumber)) return fail("no such port: COM" + std::to_string(portNumber));
    const std::string folder = PortMapDirectory();
    if (folder.empty()) return fail("no folder for the port map");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(folder + ": " + ec.message());
    const fs::path entry = fs::path(folder) / EntryName(portNumber);
    fs::remove(entry, ec);
    if (ec) return fail(entry.string() + ": " + ec.message());
    fs::create_symlink(devicePath, entry, ec);
    if (ec) return fail(entry.string() + ": " + ec.message());
    return true;
}

PrivatePortMap::~PrivatePortMap() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool PrivatePortMap::Make(std::string& error) {
    std::error_code unset;
    fs::path temp = fs::temp_directory_path(unset);
    if (unset) temp = "/tmp";
    std::string pattern = (temp / "matrix-ctl-ports-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "no folder for a port map";
        return false;
    }
    folder_ = pattern;
    ::setenv("MATRIX_PORT_MAP", folder_.c_str(), 1);
    return true;
}

}  // namespace mc
