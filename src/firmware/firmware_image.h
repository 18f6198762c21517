#pragma once
// The image held for an upgrade: the whole chosen file with its scrambling undone, in a
// buffer of up to kImageCapacity bytes that are 0 until a file reaches them. Loading a file
// overwrites only its own bytes, so bytes past a short file keep what an earlier, longer one
// left; the last block of a part may carry them.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mc::firmware {

inline constexpr std::size_t kImageCapacity = 200000;

enum class LoadResult { Loaded, Unreadable, TooLong };

class FirmwareImage {
public:
    // The file's bytes, unscrambled with their own length; a file longer than the buffer is
    // refused and the image stays as it was.
    LoadResult Load(std::span<const std::uint8_t> fileBytes);
    LoadResult LoadFile(const std::string& path);

    // Image byte `offset`; 0 past the buffer.
    std::uint8_t At(std::uint64_t offset) const {
        return offset < bytes_.size() ? bytes_[static_cast<std::size_t>(offset)] : 0;
    }
    std::uint64_t Length() const { return length_; }

private:
    // As long as the longest file loaded: what lies past it is still 0.
    std::vector<std::uint8_t> bytes_;
    std::uint64_t length_ = 0;
};

}  // namespace mc::firmware
