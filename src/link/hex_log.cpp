#include "link/hex_log.h"

#include "platform/window.h"

namespace mc {

// Every byte a page receives or sends passes here, so no formatted printing.
std::string HexByteText(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[b >> 4], kDigits[b & 0x0F], ' '};
}

void AppendLogText(Window& window, int editId, const std::string& text) {
    if (window.HasItem(editId)) window.AppendItemText(editId, text);
}

// The frame's text goes in with one append: a 257-byte block is one change of the log, not
// three hundred. A page without the log only keeps its place in the line.
void SentLog::Write(std::span<const std::uint8_t> bytes) {
    if (!window_.HasItem(editId_)) {
        count_ = static_cast<int>((static_cast<std::size_t>(count_) + bytes.size()) % kBytesALine);
        return;
    }
    std::string text;
    text.reserve(bytes.size() * 3 + bytes.size() / kBytesALine * 2 + 2);
    for (std::uint8_t b : bytes) {
        text += HexByteText(b);
        if (++count_ == kBytesALine) {
            text += "\r\n";
            count_ = 0;
        }
    }
    if (!text.empty()) window_.AppendItemText(editId_, text);
}

}  // namespace mc
