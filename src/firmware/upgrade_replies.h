#pragma once
// The FW Upgrade page's reply table as a function of the reply and the page's flags: which
// of its steps a reply from the device is, if any. Serial replies are matched in table
// order. Over TCP the standby report counts only once the page has sent its query, the
// device-information rows come next, and the upgrade rows only after "Upgrade"; there the
// reboot check needs no upgradeRequested, which always holds then.

#include <cstddef>

#include "link/command_frame.h"

namespace mc::firmware {

enum class UpgradeReply {
    None,
    DeviceType,
    RebootDone,
    MatrixSize,
    Version,
    Identification,
    Part1StartAccepted,
    Part1Refused,
    Part1Prepared,
    Part1BlockStored,
    Part1Written,
    Part2StartAccepted,
    Part2Refused,
    Part2BlockStored,
    Part2Written,
    Part3StartAccepted,
    Part3BlockStored,
    Standby,
};
inline constexpr std::size_t kUpgradeReplyKinds = static_cast<std::size_t>(UpgradeReply::Standby) + 1;

// The page's state the table looks at.
struct UpgradeReplyFlags {
    int upgradeRequested = 0;
    int deviceInfoMode = 0;
    int queryReady = 0;
};

UpgradeReply DecodeUpgradeReply(const CommandFrame& frame, bool tcp, const UpgradeReplyFlags& flags);

}  // namespace mc::firmware
