#include "link/line_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace mc {
namespace {

constexpr int kStandardBauds[] = {110,   300,   600,    1200,   2400,   4800,   9600,
                                  19200, 38400, 57600, 115200, 230400, 460800, 921600};

std::optional<int> ParseNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: 8x stops at the x and an empty text fails, so both are
    // refused.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool SameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// One "key=value" into `settings`; false when either part is not understood.
bool ParseSetting(std::string_view token, LineSettings& settings) {
    const auto equals = token.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = token.substr(0, equals);
    const std::string_view value = token.substr(equals + 1);
    if (SameKey(key, "parity")) {
        if (value.size() != 1) return false;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        if (letter != 'N' && letter != 'E' && letter != 'O') return false;
        settings.parity = letter;
        return true;
    }
    const std::optional<int> number = ParseNumber(value);
    if (!number) return false;
    if (SameKey(key, "baud") && StandardBaud(*number)) {
        settings.baud = number;
    } else if (SameKey(key, "data") && (*number == 7 || *number == 8)) {
        settings.dataBits = number;
    } else if (SameKey(key, "stop") && (*number == 1 || *number == 2)) {
        settings.stopBits = number;
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool StandardBaud(int baud) {
    return std::find(std::begin(kStandardBauds), std::end(kStandardBauds), baud) != std::end(kStandardBauds);
}

std::optional<LineSettings> ParseLineSettings(std::string_view text) {
    LineSettings settings;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        // One bad token discards the whole result. In baud=9600 stop=2 the first token spans 0 to
        // 9, the space is skipped, and the second runs from 10 to the end at 16.
        if (!ParseSetting(text.substr(pos, end - pos), settings)) return std::nullopt;
        pos = end;
    }
    return settings;
}

int FrameBits(const LineSettings& settings) {
    const int parityBits = settings.parity.value_or('N') != 'N' ? 1 : 0;
    return 1 + settings.dataBits.value_or(8) + parityBits + settings.stopBits.value_or(1);
}

}  // namespace mc
