#include "platform/socket.h"

#include <atomic>

#include "platform/socket_owner.h"

namespace mc {

SocketHandle SocketOwner::NextHandle() {
    static std::atomic<SocketHandle> next{0};
    return ++next;
}

// Four decimal parts of one to three digits, each at most 255, joined by dots; nothing
// else. Leading zeros are read as decimal, never as octal.
bool ParseIpv4(const std::string& text, std::uint32_t& hostOrder) {
    std::uint32_t address = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        address = (address << 8) | value;
    }
    if (pos != text.size()) return false;
    hostOrder = address;
    return true;
}

}  // namespace mc
