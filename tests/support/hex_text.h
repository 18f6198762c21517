#pragma once
// Bytes as text and back, for test names, failure messages, seed files and commands as the
// behaviour writes them.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mc::test {

// "A5 5B 01": upper-case pairs with a blank between; with `bytesPerLine`, a line break in
// place of the blank after every that many bytes.
inline std::string HexText(std::span<const std::uint8_t> bytes, std::size_t bytesPerLine = 0) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += bytesPerLine != 0 && i % bytesPerLine == 0 ? '\n' : ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// "01 04 01 00 00": bytes 2..6 of a frame, as the behaviour names commands and replies.
inline std::string CommandText(std::span<const std::uint8_t> frame) {
    if (frame.size() <= 2) return {};
    return HexText(frame.subspan(2, std::min<std::size_t>(5, frame.size() - 2)));
}

// The bytes of hex digit pairs in either case. Blanks are ignored wherever they stand, and
// so is a '#' with the rest of its line. Nothing for any other character or a lone digit.
inline std::optional<std::vector<std::uint8_t>> ParseHexText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    bool comment = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') comment = false;
        if (comment || std::isspace(u)) continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        if (!std::isxdigit(u)) return std::nullopt;
        const int digit = std::isdigit(u) ? c - '0' : std::toupper(u) - 'A' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

}  // namespace mc::test
