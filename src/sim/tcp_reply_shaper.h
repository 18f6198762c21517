#pragma once
// How the switcher's replies reach the program over a TCP link that is not kind: split into
// pieces that each arrive as a read of their own, or held back until the next reply so that
// the two arrive in one read (the network faults of DeviceFaults). The stream keeps its
// order: a reply's pieces never start before the last one's have gone. Pure: the caller's
// clock sends each write at its time, and calls Release when a held reply's wait is over.

#include <cstdint>
#include <vector>

#include "sim/device_faults.h"

namespace mc::sim {

struct TcpWrite {
    std::int64_t atMs = 0;
    std::vector<std::uint8_t> bytes;
};

class TcpReplyShaper {
public:
    // Pieces of a split reply follow each other this far apart, so each is a read of its own.
    static constexpr int kPieceGapMs = 1;

    // A reply leaves the device at `nowMs`: the writes it makes, none while it is held.
    std::vector<TcpWrite> Leave(const DeviceFaults& faults, std::int64_t nowMs, std::vector<std::uint8_t> reply);
    // Called tcpCoalesceMs after a Leave that held its reply: that reply, if no other took it.
    std::vector<TcpWrite> Release(const DeviceFaults& faults, std::int64_t nowMs);
    // True when the last Leave held its reply back.
    bool Holding() const { return !held_.empty(); }
    // A new connection: nothing of the last one is held.
    void Reset() {
        held_.clear();
        streamFreeMs_ = 0;
    }

private:
    std::vector<TcpWrite> Split(const DeviceFaults& faults, std::int64_t nowMs, std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> held_;
    std::int64_t heldSinceMs_ = 0;
    std::int64_t streamFreeMs_ = 0;  // when the last write's pieces have all gone
};

}  // namespace mc::sim
