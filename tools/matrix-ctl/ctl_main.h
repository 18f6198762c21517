#pragma once
// The whole program behind main(): arguments in, exit status out (0 done, 1 the device
// failed, 2 bad usage), so that tests can run it in-process too.

#include <cstdio>
#include <string>
#include <vector>

namespace mc::ctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDeviceFailure = 1;
inline constexpr int kExitUsage = 2;

int RunCtl(const std::vector<std::string>& argv, std::FILE* out, std::FILE* err);

}  // namespace mc::ctl
