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

// The replies that answer the steps of one part: its start's acceptance and refusal, and a
// block's acknowledgement and the part's end; None where the part has no such reply.
struct PartReplies {
    UpgradeReply accepted = UpgradeReply::None;
    UpgradeReply refused = UpgradeReply::None;
    UpgradeReply stored = UpgradeReply::None;
    UpgradeReply written = UpgradeReply::None;
};

// Part 3 is started and its blocks sent, but nothing ends it; part 4 is only started.
inline constexpr PartReplies kPartReplies[] = {
    {},
    {UpgradeReply::Part1StartAccepted, UpgradeReply::Part1Refused,
     UpgradeReply::Part1BlockStored, UpgradeReply::Part1Written},
    {UpgradeReply::Part2StartAccepted, UpgradeReply::Part2Refused,
     UpgradeReply::Part2BlockStored, UpgradeReply::Part2Written},
    {UpgradeReply::Part3StartAccepted, UpgradeReply::None, UpgradeReply::Part3BlockStored, UpgradeReply::None},
    {},
};

// The page's state the table looks at.
struct UpgradeReplyFlags {
    int upgradeRequested = 0;
    int deviceInfoMode = 0;
    int queryReady = 0;
};

UpgradeReply DecodeUpgradeReply(const CommandFrame& frame, bool tcp, const UpgradeReplyFlags& flags);

}  // namespace mc::firmware
