#pragma once
// The settings text of a serial port, "baud=19200 parity=N data=8 stop=2": parsed into the
// values it names. Keys the text leaves out keep the port's current values. Each system's
// channel applies them to its own port state (link/posix/termios_line.h on POSIX).

#include <optional>
#include <string_view>

namespace mc {

struct LineSettings {
    std::optional<int> baud;       // a standard rate, 110 ... 921600
    std::optional<char> parity;    // 'N', 'E' or 'O'
    std::optional<int> dataBits;   // 7 or 8
    std::optional<int> stopBits;   // 1 or 2
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Nothing when a key is unknown or a value is not one the port can take.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// Whether `baud` is one of the standard rates the text may name.
bool StandardBaud(int baud);

// The bits one byte takes on a line of these settings, a raw line's 8N1 where they name
// nothing: start bit, data bits, parity bit, stop bits (8N2: 11).
int FrameBits(const LineSettings& settings);

}  // namespace mc
