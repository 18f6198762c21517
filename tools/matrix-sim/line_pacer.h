#pragma once
// One direction of a serial line at its bit rate: a byte is through once its frame (start
// bit, data bits, parity bit, stop bits: 11 bits for 8N2) has passed after the byte before
// it. Rate 0: no pacing.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace mc::simprog {

class LinePacer {
public:
    explicit LinePacer(int bitsPerSecond) : bitsPerSecond_(bitsPerSecond) {}

    // Bytes of `frameBits` each that enter the line at `nowUs`.
    void Push(std::span<const std::uint8_t> bytes, std::int64_t nowUs, int frameBits);
    // The bytes through the line by `nowUs`, in order.
    std::vector<std::uint8_t> TakeDue(std::int64_t nowUs);
    // When the next byte is through; empty when the line is idle.
    std::optional<std::int64_t> NextDueUs() const;

private:
    struct Timed {
        std::int64_t dueUs;
        std::uint8_t byte;
    };

    // One byte time after `startUs`, rounded up to a whole microsecond.
    std::int64_t DueAfter(std::int64_t startUs, int frameBits) const;

    const int bitsPerSecond_;
    std::deque<Timed> line_;
    std::int64_t lineFreeUs_ = 0;  // when the last byte pushed is through
};

}  // namespace mc::simprog
