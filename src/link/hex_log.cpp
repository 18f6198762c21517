#include "link/hex_log.h"

#include <cstdio>

#include "platform/window.h"

namespace mc {

std::string HexByteText(std::uint8_t b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", b);
    return buf;
}

void AppendLogText(Window& window, int editId, const std::string& text) {
    if (window.HasItem(editId)) window.AppendItemText(editId, text);
}

void SentLog::Write(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        AppendLogText(window_, editId_, HexByteText(b));
        if (++count_ > 12) {
            AppendLogText(window_, editId_, "\r\n");
            count_ = 0;
        }
    }
}

}  // namespace mc
