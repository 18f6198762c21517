#pragma once
// A whole file read into memory byte for byte (binary on every system: no line ends
// translated, no end-of-file byte), and only a regular file: a FIFO or a device would hold
// the caller in open() or read() until someone writes to it.

#include <cstdint>
#include <string>
#include <vector>

namespace mc {

enum class FileReadStatus { Read, Unreadable, NotAFile, TooLong };

struct FileRead {
    FileReadStatus status = FileReadStatus::Unreadable;
    std::vector<std::uint8_t> bytes;  // the file's bytes once Read
};

// Refuses a file longer than `maxBytes` before reading it.
FileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace mc
