#pragma once
// --port /dev/ttyUSB0 (Windows: --port \\.\COM25): the pages open their ports by number, so
// a device named by its path gets a port map of its own for the run of the program, with
// COM1 linked to it.

#include <string>

#include "platform/port_map.h"

namespace mc::ctl {

class OwnPortMap {
public:
    // Makes the map with COM1 linked to `devicePath`; false with the reason in `error`.
    bool Make(const std::string& devicePath, std::string& error);

private:
    PrivatePortMap map_;
};

}  // namespace mc::ctl
