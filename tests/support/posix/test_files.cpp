#include "support/test_files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace mc::test {

unsigned TestProcessId() { return static_cast<unsigned>(::getpid()); }

NotARegularFile::NotARegularFile(const std::string& path) : path_(path), made_(::mkfifo(path.c_str(), 0600) == 0) {}

NotARegularFile::~NotARegularFile() {
    if (made_) ::unlink(path_.c_str());
}

}  // namespace mc::test
