#include "edid/edid_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <system_error>

namespace mc::edid {

namespace {

constexpr std::array<std::uint8_t, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool LengthTaken(std::size_t length) { return length == kBlockSize || length == kImageSize; }

bool BlockSumsToZero(std::span<const std::uint8_t> block) {
    return static_cast<std::uint8_t>(std::accumulate(block.begin(), block.end(), 0u)) == 0;
}

}  // namespace

FileCheck CheckEdidFile(std::span<const std::uint8_t> content, const EdidImage& current) {
    FileCheck check;
    check.candidate = current;
    if (!LengthTaken(content.size())) return check;
    std::copy(content.begin(), content.end(), check.candidate.begin());
    const std::span<const std::uint8_t> image(check.candidate);
    if (!std::equal(kHeader.begin(), kHeader.end(), image.begin())) return check;
    // The extension count decides which blocks are checked, whatever the file's length.
    const std::uint8_t extensions = image[kExtensionCountOffset];
    if (extensions > 1) {
        check.verdict = FileVerdict::Ignored;
        return check;
    }
    if (!BlockSumsToZero(image.first(kBlockSize))) return check;
    if (extensions == 1 && !BlockSumsToZero(image.subspan(kBlockSize, kBlockSize))) return check;
    check.verdict = FileVerdict::Accepted;
    check.edidSize = extensions == 1 ? kImageSize : kBlockSize;
    return check;
}

EdidUploadPacket BuildUploadPacket(const EdidImage& image) {
    EdidUploadPacket packet{};
    std::copy(image.begin(), image.end(), packet.begin() + 1);
    return packet;
}

FileRead ReadEdidFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    if (error) return {};
    if (!LengthTaken(length)) return {ReadOutcome::WrongLength, {}};
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> content(length);
    if (!file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(length))) return {};
    return {ReadOutcome::Read, std::move(content)};
}

}  // namespace mc::edid
