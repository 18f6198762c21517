/*
 * Claims a COM name in the port map folder by linking it to a device, and takes the link away on
 * release. The entry is remembered only once linking succeeded, so releasing after a failed claim
 * removes nothing.
 */
#include "com_port_entry.h"

#include <filesystem>
#include <system_error>

#include "platform/port_map.h"

namespace mc::simprog {

namespace fs = std::filesystem;

bool ComPortEntry::Claim(int portNumber, const std::string& devicePath, std::string& error) {
    const std::string name = "COM" + std::to_string(portNumber);
    const std::string folder = PortMapDirectory();
    if (folder.empty()) {
        error = "no port map folder: set MATRIX_PORT_MAP or HOME";
        return false;
    }
    const fs::path entry = fs::path(folder) / name;
    std::error_code ec;
    // Looks at the link itself, while exists(entry) below follows it: a link to a missing device
    // passes the first test, fails the second and goes on to LinkPort().
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status)) {
            error = name + " is in use by " + entry.string() + " (not a link)";
            return false;
        }
        if (fs::exists(entry, ec)) {
            error = name + " is in use by " + fs::read_symlink(entry, ec).string();
            return false;
        }
    }
    if (!LinkPort(portNumber, devicePath, &error)) return false;
    entry_ = entry.string();
    device_ = devicePath;
    return true;
}

void ComPortEntry::Release() {
    if (entry_.empty()) return;
    std::error_code ec;
    // A link that by now leads elsewhere is left alone.
    if (fs::read_symlink(entry_, ec) == device_) fs::remove(entry_, ec);
    entry_.clear();
}

}  // namespace mc::simprog
