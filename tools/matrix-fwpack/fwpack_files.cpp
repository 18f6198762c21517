/*
 * Moves whole files between disk and memory and reports a failure as a text that starts with the
 * path.
 */
#include "fwpack_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mc::fwpack {

FileBytes ReadWholeFile(const std::string& path) {
    // Cleared first, so that a non-zero errno after the open is no leftover from earlier; the
    // fixed text serves when the stream sets none.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return {{}, path + ": " + (errno != 0 ? std::strerror(errno) : "cannot open")};
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return {{}, path + ": read failed"};
    return {std::move(bytes), {}};
}

std::string WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return path + ": " + (errno != 0 ? std::strerror(errno) : "cannot create");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write failure reaches the stream's state
    // before it is tested.
    file.close();
    return file ? "" : path + ": write failed";
}

}  // namespace mc::fwpack
