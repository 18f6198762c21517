/*
 * Turns a port's settings text into optional values and those into termios flags.
 * ParseLineSettings splits the text at spaces and hands each token to ParseSetting, which admits
 * only the listed values; ApplyLineSettings then changes just the flags of the values present. The
 * functions work on the caller's termios block and open no port.
 */
#include "link/line_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace mc {
namespace {

struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {110, B110},     {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

const BaudRate* FindBaud(int baud) {
    auto it = std::find_if(std::begin(kBaudRates), std::end(kBaudRates),
                           [baud](const BaudRate& rate) { return rate.baud == baud; });
    return it != std::end(kBaudRates) ? it : nullptr;
}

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
    // Parity is dealt with above because its value is a letter; the other keys share the number. A
    // key given twice keeps its last value.
    const std::optional<int> number = ParseNumber(value);
    if (!number) return false;
    if (SameKey(key, "baud") && FindBaud(*number) != nullptr) {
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

void MakeRawLine(termios& state) {
    // cfmakeraw also sets 8 data bits and no parity, so a call after ApplyLineSettings would undo
    // those.
    cfmakeraw(&state);
    state.c_cflag |= CREAD | CLOCAL;
    state.c_cflag &= ~CRTSCTS;
    state.c_iflag &= ~(IXON | IXOFF | IXANY);
}

void ApplyLineSettings(const LineSettings& settings, termios& state) {
    if (settings.baud) {
        // Relies on the rate being in kBaudRates, as ParseSetting ensures; FindBaud gives null for
        // others.
        const speed_t speed = FindBaud(*settings.baud)->speed;
        cfsetispeed(&state, speed);
        cfsetospeed(&state, speed);
    }
    if (settings.parity) {
        // Both bits are cleared first, or a port left at odd parity would stay odd when E sets
        // only PARENB.
        state.c_cflag &= ~(PARENB | PARODD);
        if (*settings.parity == 'E') state.c_cflag |= PARENB;
        if (*settings.parity == 'O') state.c_cflag |= PARENB | PARODD;
    }
    if (settings.dataBits) {
        // CSIZE is a field of several bits, so the old size is cleared before the new one is
        // merged in.
        state.c_cflag &= ~CSIZE;
        state.c_cflag |= *settings.dataBits == 7 ? CS7 : CS8;
    }
    if (settings.stopBits) {
        if (*settings.stopBits == 2) state.c_cflag |= CSTOPB;
        else state.c_cflag &= ~CSTOPB;
    }
}

int FrameBits(const termios& state) {
    int dataBits = 8;
    switch (state.c_cflag & CSIZE) {
        case CS5: dataBits = 5; break;
        case CS6: dataBits = 6; break;
        case CS7: dataBits = 7; break;
        default: break;
    }
    const int parityBits = (state.c_cflag & PARENB) != 0 ? 1 : 0;
    const int stopBits = (state.c_cflag & CSTOPB) != 0 ? 2 : 1;
    // The leading 1 is the start bit; 7E1 gives 1 + 7 + 1 + 1 = 10.
    return 1 + dataBits + parityBits + stopBits;
}

}  // namespace mc
