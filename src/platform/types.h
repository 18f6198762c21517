#pragma once
// Basic vocabulary of the window-system layer: message parameters, rectangles, colours.

#include <cstdint>

namespace mc {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using MessageId = std::uint32_t;
using WindowId = std::uint64_t;  // 0 is "no window"

inline constexpr MessageId kFirstUserMessage = 0x400;

// Keys that every window but the About box swallows before dialog processing.
inline constexpr int kKeyReturn = 0x0D;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeySpace = 0x20;

// Each half keeps only its low 16 bits: MakeLParam(-1, 2) gives 0x0002FFFF, from which LowWord
// reads 65535, not -1.
inline constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}
inline constexpr int LowWord(LPARAM l) { return static_cast<int>(static_cast<std::uint32_t>(l) & 0xFFFFu); }
inline constexpr int HighWord(LPARAM l) {
    return static_cast<int>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFFu);
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Right and bottom lie outside: from left 0 to right 10, x = 9 is in and x = 10 is not, so a
    // rectangle of zero width contains nothing.
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(const Color&, const Color&) = default;
};
// Channels wrap instead of clamping: 256 becomes 0.
inline constexpr Color Rgb(int r, int g, int b) {
    return Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

}  // namespace mc
