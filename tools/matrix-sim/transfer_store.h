#pragma once
// --save-edid and --save-firmware: what the device received in raw transfers, kept as
// files. EDID packets become edid-<n>.bin (the 256 EDID bytes, numbered in arrival order);
// firmware blocks append their 256 data bytes to firmware-part<p>.bin, in arrival order
// (a repeated block appears twice), each file started afresh by the run.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "link/command_frame.h"

namespace mc::simprog {

class TransferStore {
public:
    TransferStore(std::string edidDir, std::string firmwareDir)
        : edidDir_(std::move(edidDir)), firmwareDir_(std::move(firmwareDir)) {}

    // A raw transfer the device took after `command`, and the device's answer to it.
    // Returns a line for the operator when something is worth saying, else empty.
    std::string Keep(const CommandFrame& command, std::span<const std::uint8_t> raw, const CommandFrame& answer);

private:
    std::string KeepEdid(std::span<const std::uint8_t> raw, const CommandFrame& answer);
    std::string KeepFirmware(const CommandFrame& command, std::span<const std::uint8_t> raw, const CommandFrame& answer);

    const std::string edidDir_;
    const std::string firmwareDir_;
    int edidCount_ = 0;
    std::map<int, bool> partsStarted_;
    bool edidRefusalTold_ = false;
    bool firmwareRefusalTold_ = false;
};

}  // namespace mc::simprog
