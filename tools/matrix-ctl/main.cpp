// matrix-ctl: the matrix switcher from the command line, on the program's own pages.
#include "ctl_main.h"

int main(int argc, char** argv) {
    return mc::ctl::RunCtl(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
