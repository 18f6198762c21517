#pragma once
// The settings text of a serial port, "baud=19200 parity=N data=8 stop=2": parsed into the
// values it names, then applied to a termios block. Keys the text leaves out keep the
// port's current values.

#include <termios.h>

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

// Raw binary bytes, receiver on, modem lines ignored, no flow control (RTS stays a plain
// output): what the program expects of a port before its settings are applied.
void MakeRawLine(termios& state);

// Sets the values `settings` names and leaves the rest of `state` alone.
void ApplyLineSettings(const LineSettings& settings, termios& state);

// The bits one byte takes on the line `state` sets: start bit, data bits, parity bit, stop
// bits (8N2: 11).
int FrameBits(const termios& state);

}  // namespace mc
