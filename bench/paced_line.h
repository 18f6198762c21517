#pragma once
// The line matrix-sim paces: 19200 bit/s, each byte taking the frame of the line settings the
// program set (start, data, parity and stop bits; 8N2, 11 bits, on every page once connected),
// both ways, since the device answers at the frame the line is set to.

#include <termios.h>

#include <cstddef>

#include "link/posix/termios_line.h"

namespace mc::bench {

inline constexpr double kPacedLineRate = 19200;

// Seconds `bytes` take on the paced line set to these settings.
inline double PacedWireSeconds(std::size_t bytes, char parity, int dataBits, int stopBits) {
    termios line{};
    MakeRawLine(line);
    ApplyLineSettings({{}, parity, dataBits, stopBits}, line);
    return static_cast<double>(bytes) * FrameBits(line) / kPacedLineRate;
}

}  // namespace mc::bench
