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
