#include "firmware/firmware_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "firmware/merged_image.h"

namespace mc::firmware {

LoadResult FirmwareImage::Load(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() > kImageCapacity) return LoadResult::TooLong;
    if (bytes_.size() < fileBytes.size()) bytes_.resize(fileBytes.size());
    std::copy(fileBytes.begin(), fileBytes.end(), bytes_.begin());
    length_ = fileBytes.size();
    UnscrambleImage(bytes_, length_);
    return LoadResult::Loaded;
}

LoadResult FirmwareImage::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return LoadResult::Unreadable;
    // Only the file's own bytes are read: a buffer of the image's size for a short file
    // would cost more than the file.
    const std::streamoff size = file.tellg();
    if (size < 0 || !file.seekg(0)) return LoadResult::Unreadable;
    if (static_cast<std::uint64_t>(size) > kImageCapacity) return LoadResult::TooLong;
    std::vector<std::uint8_t> content(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (file.bad()) return LoadResult::Unreadable;
    content.resize(static_cast<std::size_t>(file.gcount()));
    return Load(content);
}

}  // namespace mc::firmware
