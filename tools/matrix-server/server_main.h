#pragma once
// matrix-server behind main(): arguments in, exit status out.

namespace mc::server {

int RunServer(int argc, char** argv);

}  // namespace mc::server
