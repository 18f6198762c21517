#pragma once
// The system's own words for one of its error codes: an errno value on POSIX, a
// GetLastError or WSAGetLastError value on Windows.

#include <string>

namespace mc {

std::string SystemErrorText(int error);

}  // namespace mc
