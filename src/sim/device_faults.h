#pragma once
// The faults a test can switch on in the simulated switcher. One table, by name; tests use
// the same names. Every field's default is "no fault".

#include <cstdint>
#include <set>

#include "link/command_set.h"

namespace mc::sim {

struct DeviceFaults {
    int replyLatencyMs = 0;                 // every reply leaves this much later
    std::set<CommandKey> silentFor;         // these commands are lost: no effect, no reply
    int silentAfterFrames = -1;             // after this many frames the device answers nothing
    std::set<CommandKey> wrongChecksumFor;  // replies to these carry a checksum one off
    std::set<CommandKey> standbyFor;        // these get the standby report instead of a reply
    std::set<CommandKey> doubledFor;        // replies to these (block acknowledgements too) go out twice
    std::set<CommandKey> lateFor;           // a reply to these waits for the command's repeat: both then go out
    int refuseUpgradePart = 0;              // the start of this firmware part (1..4) is refused
    int dropBlockAck = 0;                   // the n-th firmware block (from 1) is kept, its acknowledgement lost
    bool neverBackFromReboot = false;       // after a reboot the device stays silent
    int dropTcpAfterFrames = -1;            // each TCP connection is closed after this many frames

    // The network between the device and the program, as a real one may behave (TCP):
    int tcpSplitBytes = 0;                  // replies arrive in pieces of this many bytes, a read each
    int tcpCoalesceMs = 0;                  // a reply waits this long for the next; the two arrive in one read
    int tcpConnectDelayMs = 0;              // a connect completes this much later (simulated network only)
};

}  // namespace mc::sim
