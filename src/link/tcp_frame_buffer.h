#pragma once
// A page's TCP receive state. TCP hands over a stream, not replies: one read may bring part
// of a frame, several frames, or bytes that belong to none, and a slow link or a busy device
// makes each of these common. So each read is appended to what the last one left, the
// stream is searched for the frame start A5 5B, the bytes before it are skipped, and every
// complete frame from it is taken whole (13 bytes, an A5 inside one being data). Part of a
// frame stays until the reads that complete it. A new connection starts with Clear().

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/command_frame.h"

namespace mc {

class TcpSocket;

class TcpFrameBuffer {
public:
    // The most one read takes from the socket.
    static constexpr std::size_t kReadSize = 1024;

    // One piece of the stream: a frame, or the run of bytes skipped before a frame start.
    struct Piece {
        std::vector<std::uint8_t> bytes;
        bool frame = false;
    };

    // Appends what one read from `socket` brings.
    void Receive(TcpSocket& socket);
    // The next piece in stream order; nothing while at most part of a frame is held.
    std::optional<Piece> Next();
    // Forgets what is held: the bytes of an earlier connection never complete a frame of
    // the next one.
    void Clear() { held_.clear(); }
    // Reads once from `socket` and keeps nothing, of the read or from before.
    void Discard(TcpSocket& socket);
    std::size_t Count() const { return held_.size(); }

private:
    std::vector<std::uint8_t> held_;
};

}  // namespace mc
