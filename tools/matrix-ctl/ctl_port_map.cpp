/*
 * Makes a temporary folder, names it in MATRIX_PORT_MAP, has LinkPort tie the first COM port to
 * the device, and deletes the folder on destruction.
 */
#include "ctl_port_map.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/port_map.h"

namespace mc::ctl {

OwnPortMap::~OwnPortMap() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool OwnPortMap::Make(const std::string& devicePath, std::string& error) {
    std::error_code unset;
    std::filesystem::path temp = std::filesystem::temp_directory_path(unset);
    if (unset) temp = "/tmp";
    std::string pattern = (temp / "matrix-ctl-ports-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` afterwards holds the real name.
    if (!::mkdtemp(pattern.data())) {
        error = "no folder for the port map of " + devicePath;
        return false;
    }
    // Kept before linking, so the destructor removes the folder even when LinkPort fails.
    folder_ = pattern;
    ::setenv("MATRIX_PORT_MAP", folder_.c_str(), 1);
    return LinkPort(kFirstComPort, devicePath, &error);
}

}  // namespace mc::ctl
