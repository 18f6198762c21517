#pragma once
// One direction of a serial line at its bit rate: a byte is through once its ten bits
// (start, eight data, stop) have passed after the byte before it. Rate 0: no pacing.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace mc::simprog {

inline constexpr int kBitsPerByte = 10;

class LinePacer {
public:
    explicit LinePacer(int bitsPerSecond) : bitsPerSecond_(bitsPerSecond) {}

    // Bytes that enter the line at `nowUs`.
    void Push(std::span<const std::uint8_t> bytes, std::int64_t nowUs);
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
    std::int64_t DueAfter(std::int64_t startUs) const;

    const int bitsPerSecond_;
    std::deque<Timed> line_;
    std::int64_t lineFreeUs_ = 0;  // when the last byte pushed is through
};

}  // namespace mc::simprog
