#pragma once
// The child's side of starting a program of the build from a test: MATRIX_PORT_MAP set when
// `portMap` is given, then the program with `args`; exit code 127 when it cannot start.

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace mc::test {

[[noreturn]] inline void ExecProgram(const char* path, const std::vector<std::string>& args,
                                     const std::string& portMap) {
    if (!portMap.empty()) ::setenv("MATRIX_PORT_MAP", portMap.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path, argv.data());
    ::_exit(127);
}

}  // namespace mc::test
