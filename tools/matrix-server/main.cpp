// matrix-server: every switcher of a venue over HTTP, on the program's own pages.
#include "server_main.h"

int main(int argc, char** argv) {
    return mc::server::RunServer(argc, argv);
}
