#pragma once
// A whole file as a test reads it back: its text or its bytes, empty when it cannot be read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mc::test {

template <typename Whole>
Whole ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Whole(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string FileText(const std::filesystem::path& path) { return ReadWhole<std::string>(path); }
// How often `part` stands in `text`.
inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

}  // namespace mc::test
