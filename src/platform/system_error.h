#pragma once
// The system's own words for one of its error codes: an errno value on POSIX, a
// GetLastError or WSAGetLastError value on Windows.

#include <string>

namespace mc {

std::string SystemErrorText(int error);

// The system's codes for conditions the program's own code reports: a queue out of room, and
// the outcomes of a simulated connect.
extern const int kErrorNoBufferSpace;
extern const int kErrorConnectionRefused;
extern const int kErrorAlreadyConnected;
extern const int kErrorInvalidArgument;

}  // namespace mc
