#include "support/test_files.h"

#include <windows.h>

#include <filesystem>

namespace mc::test {

unsigned TestProcessId() { return static_cast<unsigned>(::GetCurrentProcessId()); }

NotARegularFile::NotARegularFile(const std::string& path) {
    path_ = "\\\\.\\pipe\\matrix-test-" + std::to_string(TestProcessId()) + "-" +
            std::filesystem::path(path).filename().string();
    HANDLE pipe = ::CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 512, 512, 0,
                                     nullptr);
    made_ = pipe != INVALID_HANDLE_VALUE;
    if (made_) pipe_ = pipe;
}

NotARegularFile::~NotARegularFile() {
    if (made_) ::CloseHandle(static_cast<HANDLE>(pipe_));
}

}  // namespace mc::test
