#pragma once
// The switcher's answers, one table row per command (group, command). A handler reads the
// frame, changes the device state and returns the reply frame, or announces a raw transfer
// that is answered once its bytes have arrived.

#include <cstddef>
#include <optional>
#include <span>

#include "link/command_frame.h"
#include "sim/device_faults.h"
#include "sim/device_state.h"

namespace mc::sim {

// Result bytes the model puts where the program reads one.
inline constexpr std::uint8_t kResultOk = 0x00;
inline constexpr std::uint8_t kResultFailed = 0xFF;
// Answer to a raw transfer the model does not take: an EDID packet that no download request
// was answered ready for ("download failed"), or a firmware block of a part not started or
// with a wrong sum ("part refused"). Never a success it did not earn.
inline constexpr std::uint8_t kEdidNotSupported = kResultFailed;
inline constexpr std::uint8_t kFirmwareRefused = 0x44;

inline constexpr std::size_t kEdidDownloadPacketSize = 290;
inline constexpr std::size_t kFirmwareBlockSize = 257;

using RawHandler = CommandFrame (*)(DeviceState& state, const CommandFrame& command,
                                    std::span<const std::uint8_t> raw);

struct CommandOutcome {
    std::optional<CommandFrame> reply;  // empty when a raw transfer follows
    std::size_t rawBytes = 0;           // size of the raw transfer that follows
    RawHandler onRaw = nullptr;         // answers the command once its raw bytes are in
};

using CommandHandler = CommandOutcome (*)(DeviceState& state, const DeviceFaults& faults,
                                          const CommandFrame& frame);

struct CommandRow {
    CommandKey key;
    CommandHandler handler;
};

// The row for `key`, or null for a command the device does not know.
const CommandRow* FindCommand(CommandKey key);

// What the device answers to a command it does not know: group and command repeated,
// 0xFF in byte 4 (the model's choice).
CommandFrame UnknownCommandReply(const CommandFrame& frame);

}  // namespace mc::sim
