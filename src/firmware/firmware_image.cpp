#include "firmware/firmware_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "firmware/merged_image.h"

namespace mc::firmware {

LoadResult FirmwareImage::Load(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() > bytes_.size()) return LoadResult::TooLong;
    std::copy(fileBytes.begin(), fileBytes.end(), bytes_.begin());
    length_ = fileBytes.size();
    UnscrambleImage(bytes_, length_);
    return LoadResult::Loaded;
}

LoadResult FirmwareImage::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return LoadResult::Unreadable;
    // One byte more than the buffer holds tells a file that is too long.
    std::vector<std::uint8_t> content(kImageCapacity + 1);
    file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (file.bad()) return LoadResult::Unreadable;
    content.resize(static_cast<std::size_t>(file.gcount()));
    return Load(content);
}

}  // namespace mc::firmware
