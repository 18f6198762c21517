/*
 * Hands the arguments after the program name to RunFwpack and exits with its code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "fwpack.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return mc::fwpack::RunFwpack(args, std::cout, std::cerr);
}
