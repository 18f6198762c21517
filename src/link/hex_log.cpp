#include "link/hex_log.h"

#include "platform/window.h"

namespace mc {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Every byte a page receives or sends passes here, so no formatted printing.
char* WriteHexByte(char* out, std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0x0F];
    *out++ = ' ';
    return out;
}

std::string HexByteText(std::uint8_t b) {
    std::string text(3, ' ');
    WriteHexByte(text.data(), b);
    return text;
}

void AppendHexBytes(std::string& text, std::span<const std::uint8_t> bytes) {
    const std::size_t start = text.size();
    text.resize(start + bytes.size() * 3);
    char* out = text.data() + start;
    for (std::uint8_t b : bytes) out = WriteHexByte(out, b);
}

void AppendLogText(Window& window, int editId, std::string_view text) {
    if (window.HasItem(editId)) window.AppendItemText(editId, text);
}

// The frame's text goes in with one append: a 257-byte block is one change of the log, not
// three hundred. A page without the log only keeps its place in the line.
void SentLog::Write(std::span<const std::uint8_t> bytes) {
    if (!window_.HasItem(editId_)) {
        count_ = static_cast<int>((static_cast<std::size_t>(count_) + bytes.size()) % kBytesALine);
        return;
    }
    std::string text(bytes.size() * 3 + (bytes.size() / kBytesALine + 1) * 2, ' ');
    char* end = text.data();
    for (std::uint8_t b : bytes) {
        end = WriteHexByte(end, b);
        if (++count_ == kBytesALine) {
            *end++ = '\r';
            *end++ = '\n';
            count_ = 0;
        }
    }
    window_.AppendItemText(editId_, std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

}  // namespace mc
