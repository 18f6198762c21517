#pragma once
// The switcher's side of the link: splits the program's byte stream into 13-byte command
// frames, resynchronising on A5 5B, and into the raw transfers (EDID packet, firmware block)
// that a command announces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/command_frame.h"

namespace mc::sim {

struct StreamChunk {
    bool raw = false;  // a raw transfer rather than a frame
    std::vector<std::uint8_t> bytes;
};

class CommandStream {
public:
    // The next `count` bytes form one raw transfer.
    void ExpectRaw(std::size_t count) { rawExpected_ = count; }
    bool InRawTransfer() const { return rawExpected_ > 0; }

    // A completed frame or raw transfer, once `b` completes one.
    std::optional<StreamChunk> Push(std::uint8_t b);

private:
    StreamChunk Take(bool raw);

    std::vector<std::uint8_t> pending_;
    std::size_t rawExpected_ = 0;
};

}  // namespace mc::sim
