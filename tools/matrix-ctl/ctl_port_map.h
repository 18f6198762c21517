#pragma once
// --port /dev/ttyUSB0: the pages open their ports by number, so a device named by its path
// gets a port map of its own for the run of the program, with COM1 linked to it.

#include <string>

namespace mc::ctl {

class OwnPortMap {
public:
    OwnPortMap() = default;
    OwnPortMap(const OwnPortMap&) = delete;
    OwnPortMap& operator=(const OwnPortMap&) = delete;
    ~OwnPortMap();

    // Makes the map and points MATRIX_PORT_MAP at it; false with the reason in `error`.
    bool Make(const std::string& devicePath, std::string& error);

private:
    std::string folder_;
};

}  // namespace mc::ctl
