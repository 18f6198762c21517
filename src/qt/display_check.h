#pragma once
// Whether the window has a screen to open on (qt/posix, qt/win32).

#include <string>

namespace mc {

// Empty when the window can open; else what to tell the user. On POSIX a display server
// must be named; Windows always has its desktop.
std::string MissingDisplay();

}  // namespace mc
