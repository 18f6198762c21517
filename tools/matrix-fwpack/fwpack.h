#pragma once
// matrix-fwpack: builds firmware files from controller images ("pack") and explains a
// firmware file the way the upgrade will read it ("info"). The whole program is RunFwpack,
// so tests run it in-process as well as as a program.

#include <iosfwd>
#include <string>
#include <vector>

namespace mc::fwpack {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a file is missing or unreadable, or the result is unusable
inline constexpr int kExitUsage = 2;   // the command line is wrong

// `args` without the program name.
int RunFwpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mc::fwpack
