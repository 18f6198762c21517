#pragma once
// What matrix-control's --help says of the system it runs on (qt/posix, qt/win32): how a
// COM port number is found, what of the environment the program reads, and when it refuses
// to start.

#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace mc {

struct SystemHelp {
    std::string_view ports;                 // what COM1 ... COM19 stand for
    std::vector<cli::HelpRow> environment;  // none: no Environment section
    std::string_view usageExit;             // when the exit status is 2
};

SystemHelp ThisSystemHelp();

}  // namespace mc
