#pragma once
// The settings of link/line_settings.h on a termios block.

#include <termios.h>

#include "link/line_settings.h"

namespace mc {

// Raw binary bytes, receiver on, modem lines ignored, no flow control (RTS stays a plain
// output): what the program expects of a port before its settings are applied.
void MakeRawLine(termios& state);

// Sets the values `settings` names and leaves the rest of `state` alone.
void ApplyLineSettings(const LineSettings& settings, termios& state);

// The bits one byte takes on the line `state` sets: start bit, data bits, parity bit, stop
// bits (8N2: 11).
int FrameBits(const termios& state);

}  // namespace mc
