#pragma once
// The image held for an upgrade: the whole chosen file with its scrambling undone. Loading a
// file replaces the image whole, so nothing of an earlier file is ever sent with a later one;
// bytes past the file read as 0 (the last block of a part may carry them).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mc::firmware {

inline constexpr std::size_t kImageCapacity = 200000;
// A marker and one byte of data: the shortest file that holds a part.
inline constexpr std::size_t kShortestImage = 3;

enum class LoadResult { Loaded, Unreadable, NotAFile, TooShort, TooLong };

class FirmwareImage {
public:
    // The file's bytes, unscrambled with their own length; a file too short to hold a part
    // or longer than the buffer is refused and the image stays as it was.
    LoadResult Load(std::span<const std::uint8_t> fileBytes);
    // Only a regular file is read: a FIFO or device would hold the caller in open() or
    // read() until someone writes to it.
    LoadResult LoadFile(const std::string& path);

    // Image byte `offset`; 0 past the file.
    std::uint8_t At(std::uint64_t offset) const {
        return offset < bytes_.size() ? bytes_[static_cast<std::size_t>(offset)] : 0;
    }
    std::uint64_t Length() const { return bytes_.size(); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace mc::firmware
