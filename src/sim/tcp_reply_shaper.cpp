/*
 * Turns each device reply into timed writes. Leave passes a reply straight to Split or parks it in
 * held_, and a parked reply goes out joined to the next one or alone through Release. Both ways
 * end in Split, which keeps the stream's order through streamFreeMs_.
 */
#include "sim/tcp_reply_shaper.h"

#include <algorithm>
#include <utility>

namespace mc::sim {

std::vector<TcpWrite> TcpReplyShaper::Leave(const DeviceFaults& faults, std::int64_t nowMs,
                                            std::vector<std::uint8_t> reply) {
    if (faults.tcpCoalesceMs <= 0) return Split(faults, nowMs, std::move(reply));
    if (held_.empty()) {
        held_ = std::move(reply);
        heldSinceMs_ = nowMs;
        return {};
    }
    // Emptying held_ here makes the Release still due for the first reply find nothing, so its
    // bytes are not sent twice.
    std::vector<std::uint8_t> both = std::exchange(held_, {});
    both.insert(both.end(), reply.begin(), reply.end());
    return Split(faults, nowMs, std::move(both));
}

std::vector<TcpWrite> TcpReplyShaper::Release(const DeviceFaults& faults, std::int64_t nowMs) {
    // The time check stops a call meant for an earlier reply from letting out a newer one: held
    // since 30 with a 20 ms wait, a call at 40 gives nothing.
    if (held_.empty() || nowMs < heldSinceMs_ + faults.tcpCoalesceMs) return {};
    return Split(faults, nowMs, std::exchange(held_, {}));
}

std::vector<TcpWrite> TcpReplyShaper::Split(const DeviceFaults& faults, std::int64_t nowMs,
                                            std::vector<std::uint8_t> bytes) {
    const std::int64_t start = std::max(nowMs, streamFreeMs_);
    if (bytes.empty()) return {};
    if (faults.tcpSplitBytes <= 0) {
        streamFreeMs_ = start;
        return {{start, std::move(bytes)}};
    }
    std::vector<TcpWrite> writes;
    const auto piece = static_cast<std::size_t>(faults.tcpSplitBytes);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + piece));
        // Five bytes in pieces of two at 100 ms leave as 2, 2 and 1 bytes at 100, 101 and 102; a
        // reply leaving at 101 then starts at 103.
        writes.push_back({start + static_cast<std::int64_t>(writes.size()) * kPieceGapMs, {from, to}});
    }
    streamFreeMs_ = writes.back().atMs + kPieceGapMs;
    return writes;
}

}  // namespace mc::sim
