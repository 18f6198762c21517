#pragma once
// The switcher's side of a firmware upgrade: it accepts the start of a part (or refuses it,
// by fault), answers the prepare commands, takes the 257-byte block behind each data and
// last-block command, checks its sum, stores its 256 bytes where the block number puts them,
// and acknowledges it. The last block ends the part, after which the device restarts.
//
// Block numbers are one byte: a block lies at its number's place in the current 64 KiB
// segment, and a number below the last one starts the next segment. Part 1 has a boundary in
// every segment: a block announced with B0 01 is block 240, acknowledged with B0, and the
// next block is block 0 of the next segment (the program skips the 15 blocks between).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/command_frame.h"
#include "sim/device_faults.h"

namespace mc::sim {

class FirmwareReceiver {
public:
    struct CommandAnswer {
        std::optional<CommandFrame> reply;  // empty: a block follows
    };
    struct BlockAnswer {
        CommandFrame reply;
        bool partWritten = false;  // the device restarts now
    };

    CommandAnswer Command(const CommandFrame& frame, const DeviceFaults& faults);
    BlockAnswer Block(const CommandFrame& command, std::span<const std::uint8_t> raw);

    // What part 1..4 received so far, by position (gaps of blocks never sent are zero).
    const std::vector<std::uint8_t>& Received(int part) const { return received_.at(static_cast<std::size_t>(part)); }

private:
    int startedPart_ = 0;
    std::uint64_t segment_ = 0;  // the 64 KiB segment blocks are numbered in
    int lastNumber_ = -1;        // of the block stored last in this segment
    std::array<std::vector<std::uint8_t>, 5> received_;
};

}  // namespace mc::sim
