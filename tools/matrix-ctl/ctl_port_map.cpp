#include "ctl_port_map.h"

namespace mc::ctl {

bool OwnPortMap::Make(const std::string& devicePath, std::string& error) {
    if (!map_.Make(error)) {
        error = "no folder for the port map of " + devicePath;
        return false;
    }
    return LinkPort(kFirstComPort, devicePath, &error);
}

}  // namespace mc::ctl
