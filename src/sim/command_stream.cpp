#include "sim/command_stream.h"

namespace mc::sim {

std::optional<StreamChunk> CommandStream::Push(std::uint8_t b) {
    pending_.push_back(b);
    if (rawExpected_ > 0) {
        if (pending_.size() < rawExpected_) return std::nullopt;
        rawExpected_ = 0;
        return Take(true);
    }
    // Keep only a prefix of A5 5B; a stray A5 may itself start the next frame.
    if (pending_.size() == 1 && b != kStartByte1) pending_.clear();
    if (pending_.size() == 2 && b != kStartByte2) {
        pending_.clear();
        if (b == kStartByte1) pending_.push_back(b);
    }
    if (pending_.size() < kFrameSize) return std::nullopt;
    return Take(false);
}

// The bytes go out in a copy, so the buffer keeps its room for the next frame.
StreamChunk CommandStream::Take(bool raw) {
    StreamChunk chunk{raw, pending_};
    pending_.clear();
    return chunk;
}

}  // namespace mc::sim
