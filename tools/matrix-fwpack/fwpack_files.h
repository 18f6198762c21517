#pragma once
// Whole-file reading and writing for matrix-fwpack; failures come back as a reason.

#include <cstdint>
#include <string>
#include <vector>

namespace mc::fwpack {

// The file's bytes, or an empty `error` with the reason filled in.
struct FileBytes {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

FileBytes ReadWholeFile(const std::string& path);
// Empty on success, else the reason.
std::string WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mc::fwpack
