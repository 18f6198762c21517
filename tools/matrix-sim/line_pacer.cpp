/*
 * Queues bytes with the time each has fully crossed a serial line of the given speed, and hands
 * them out once that time has come.
 */
#include "line_pacer.h"

#include <algorithm>

namespace mc::simprog {

std::int64_t LinePacer::DueAfter(std::int64_t startUs, int frameBits) const {
    // Rounds up: 10 bits at 9600 bit/s take 1041.67 us, so the byte is due after 1042.
    return startUs + (std::int64_t{frameBits} * 1000000 + bitsPerSecond_ - 1) / bitsPerSecond_;
}

void LinePacer::Push(std::span<const std::uint8_t> bytes, std::int64_t nowUs, int frameBits) {
    for (std::uint8_t b : bytes) {
        if (bitsPerSecond_ <= 0) {
            line_.push_back({nowUs, b});
            continue;
        }
        // After a pause the line starts from now; otherwise a byte follows the last one, here at
        // 1042 and then 2084.
        lineFreeUs_ = DueAfter(std::max(lineFreeUs_, nowUs), frameBits);
        line_.push_back({lineFreeUs_, b});
    }
}

std::vector<std::uint8_t> LinePacer::TakeDue(std::int64_t nowUs) {
    std::vector<std::uint8_t> due;
    while (!line_.empty() && line_.front().dueUs <= nowUs) {
        due.push_back(line_.front().byte);
        line_.pop_front();
    }
    return due;
}

std::optional<std::int64_t> LinePacer::NextDueUs() const {
    if (line_.empty()) return std::nullopt;
    return line_.front().dueUs;
}

}  // namespace mc::simprog
