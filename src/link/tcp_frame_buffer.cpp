/*
 * Cuts a TCP byte stream into frames and skipped runs: Receive appends one read to held_, and
 * repeated calls of Next take pieces off its front.
 */
#include "link/tcp_frame_buffer.h"

#include <algorithm>
#include <array>

#include "platform/socket.h"

namespace mc {

void TcpFrameBuffer::Receive(TcpSocket& socket) {
    std::array<std::uint8_t, kReadSize> incoming{};
    const int n = socket.Receive(incoming);
    if (n > 0) held_.insert(held_.end(), incoming.begin(), incoming.begin() + n);
}

std::optional<TcpFrameBuffer::Piece> TcpFrameBuffer::Next() {
    // A frame starts at A5 5B, or at an A5 that ends the bytes held (its 5B may follow).
    auto start = held_.begin();
    for (; start != held_.end(); ++start)
        if (*start == kStartByte1 && (start + 1 == held_.end() || start[1] == kStartByte2)) break;
    Piece piece;
    if (start != held_.begin()) {
        // Skipped bytes go out first: with 00 A5 5B held, this call returns 00, and a later one
        // the frame once 13 bytes are there.
        piece.bytes.assign(held_.begin(), start);
    } else if (held_.size() >= kFrameSize) {
        piece.bytes.assign(held_.begin(), held_.begin() + kFrameSize);
        piece.frame = true;
    } else {
        return std::nullopt;
    }
    // A piece holds at least one byte here, so a loop over Next comes to an end.
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(piece.bytes.size()));
    return piece;
}

void TcpFrameBuffer::Discard(TcpSocket& socket) {
    std::array<std::uint8_t, kReadSize> incoming{};
    socket.Receive(incoming);
    held_.clear();
}

}  // namespace mc
