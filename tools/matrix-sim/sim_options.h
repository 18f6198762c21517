#pragma once
// The command line of matrix-sim: links, identity and state of the device, faults, logs.

#include <netinet/in.h>

#include <string>

#include "sim/device_faults.h"
#include "sim/device_state.h"

namespace mc::simprog {

struct SimOptions {
    sockaddr_in tcp{};      // 127.0.0.1:8000 unless --tcp
    in_addr udpBind{};      // 127.0.0.1 unless --udp-bind
    int comPort = 0;        // 0: no serial link
    int lineRate = 19200;   // bit/s, 0: no pacing
    sim::DeviceState state;
    sim::DeviceFaults faults;
    std::string logTarget;  // empty: no log, "-": stderr
    std::string saveEdidDir;
    std::string saveFirmwareDir;
    bool help = false;
    bool showVersion = false;  // --version: the program's own
};

// Parses argv[1..]; false with a message naming the option at fault in `error`.
bool ParseOptions(int argc, const char* const argv[], SimOptions& options, std::string& error);

// The --help text.
std::string HelpText();

}  // namespace mc::simprog
