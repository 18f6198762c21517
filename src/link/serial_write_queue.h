#pragma once
// The writes a serial channel's reader has not taken yet, oldest first. A write handed over
// while the reader is busy (still sending, or waiting on the owner to handle a byte) waits
// here for it, so every write reaches the wire whole and in the order written. The queue
// holds at most the owner's write-buffer size in bytes; a write that does not fit is refused
// whole, with a diagnostic, rather than cut short or dropped unseen. The real channel keeps
// one under its lock; the simulated line keeps one per channel.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace mc {

class SerialWriteQueue {
public:
    // Empties the queue; it holds up to `capacityBytes` from now on.
    void Reset(std::size_t capacityBytes);
    // False, with a diagnostic naming port `portNumber`, when the bytes do not fit.
    bool Push(std::span<const std::uint8_t> bytes, int portNumber);
    // Moves the oldest write into `bytes`; false when none waits.
    bool Pop(std::vector<std::uint8_t>& bytes);
    void Clear();

private:
    std::deque<std::vector<std::uint8_t>> writes_;
    std::size_t queuedBytes_ = 0;
    std::size_t capacityBytes_ = 0;
};

}  // namespace mc
