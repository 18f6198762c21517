#pragma once
// matrix-ctl as a child process of a test: run to its end with a port map of the test's own,
// `input` on its standard input.

#include <string>
#include <vector>

namespace mc::test {

struct CtlExit {
    int code = -1;  // -1: did not end in time (then it was killed)
    std::string out;
    std::string err;
};

CtlExit RunCtl(const std::vector<std::string>& args, const std::string& portMap = "", int timeoutMs = 15000,
               const std::string& input = "");

}  // namespace mc::test
