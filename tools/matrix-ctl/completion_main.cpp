// Writes matrix-ctl's shell completion from its command table: matrix-ctl-completion
// bash|zsh FILE. Run by the build; not installed.
#include <cstdio>
#include <fstream>
#include <string_view>

#include "completion.h"

int main(int argc, char** argv) {
    const std::string_view shell = argc == 3 ? argv[1] : "";
    if (shell != "bash" && shell != "zsh") {
        std::fputs("Usage: matrix-ctl-completion bash|zsh FILE\n", stderr);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << (shell == "bash" ? mc::ctl::BashCompletion() : mc::ctl::ZshCompletion());
    out.close();
    if (!out) {
        std::fprintf(stderr, "matrix-ctl-completion: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
