#include "firmware/firmware_image.h"

#include "firmware/merged_image.h"
#include "platform/regular_file.h"

namespace mc::firmware {

LoadResult FirmwareImage::Load(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() > kImageCapacity) return LoadResult::TooLong;
    if (fileBytes.size() < kShortestImage) return LoadResult::TooShort;
    bytes_.assign(fileBytes.begin(), fileBytes.end());
    UnscrambleImage(bytes_, bytes_.size());
    return LoadResult::Loaded;
}

LoadResult FirmwareImage::LoadFile(const std::string& path) {
    const FileRead file = ReadRegularFile(path, kImageCapacity);
    switch (file.status) {
        case FileReadStatus::Read: return Load(file.bytes);
        case FileReadStatus::NotAFile: return LoadResult::NotAFile;
        case FileReadStatus::TooLong: return LoadResult::TooLong;
        case FileReadStatus::Unreadable: break;
    }
    return LoadResult::Unreadable;
}

}  // namespace mc::firmware
