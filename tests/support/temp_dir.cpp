#include <atomic>
#include <filesystem>
#include <system_error>

#include "support/test_files.h"

namespace mc::test {

// The process's number and a count: no other test, in this process or another, has it.
TempDir::TempDir() {
    static std::atomic<unsigned> made{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path folder =
            base / ("matrix-sim-test-" + std::to_string(TestProcessId()) + "-" + std::to_string(made++));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec)) path_ = folder.string();
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace mc::test
