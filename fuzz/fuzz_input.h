#pragma once
// Reads a fuzz input as a script: single bytes for choices and counts, runs of bytes for
// data. Past the end every read gives zero or nothing, so any input is a valid script.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mc::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    bool Empty() const { return rest_.empty(); }
    std::size_t Left() const { return rest_.size(); }

    std::uint8_t Byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }

    // Up to `count` bytes, fewer at the end.
    std::span<const std::uint8_t> Bytes(std::size_t count) {
        const std::span<const std::uint8_t> taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }

    std::span<const std::uint8_t> Rest() { return Bytes(rest_.size()); }

private:
    std::span<const std::uint8_t> rest_;
};

}  // namespace mc::fuzz
