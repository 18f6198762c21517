/*
 * Decides whether a file can become the EDID image the device is sent, and wraps that image for
 * sending. ReadEdidFile screens by length before it loads anything. CheckEdidFile then lays the
 * bytes over a copy of the current image and judges the result, so the caller's image changes only
 * when the caller stores the candidate. A longer EDID that ReadEdidFile lets through has to pass
 * FitEdid first, since CheckEdidFile takes only 128 or 256 bytes.
 */
#include "edid/edid_file.h"

#include "edid/edid_fit.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace mc::edid {

namespace {

bool LengthTaken(std::uintmax_t length) { return length == kBlockSize || length == kImageSize; }

std::string Hex2(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The candidate goes back with the refusal and may already hold the refused file's bytes, so use
// it only with an Accepted verdict.
FileCheck Refused(FileCheck check, std::string reason, FileVerdict verdict = FileVerdict::Rejected) {
    check.verdict = verdict;
    check.reason = std::move(reason);
    return check;
}

std::string ChecksumReason(std::span<const std::uint8_t> image, std::size_t block) {
    const auto b = image.subspan(block * kBlockSize, kBlockSize);
    return "block " + std::to_string(block) + "'s checksum (byte " + std::to_string(block * kBlockSize + kChecksumOffset) +
           ") is " + Hex2(b[kChecksumOffset]) + ", expected " + Hex2(ExpectedChecksum(b));
}

}  // namespace

std::string WrongLengthReason(std::uintmax_t length) {
    return "the file holds " + std::to_string(length) + " bytes; an EDID file the device takes holds 128 or 256";
}

FileCheck CheckEdidFile(std::span<const std::uint8_t> content, const EdidImage& current) {
    FileCheck check;
    check.candidate = current;
    if (!LengthTaken(content.size())) return Refused(check, WrongLengthReason(content.size()));
    // A 128-byte file overwrites bytes 0..127 and leaves 128..255 as they were in the current
    // image.
    std::copy(content.begin(), content.end(), check.candidate.begin());
    const std::span<const std::uint8_t> image(check.candidate);
    if (!HasHeader(image)) return Refused(check, "bytes 0..7 are not the EDID header 00 FF FF FF FF FF FF 00");
    // The extension count decides which blocks are checked, whatever the file's length.
    const std::uint8_t extensions = image[kExtensionCountOffset];
    if (extensions > 1)
        return Refused(check,
                       "byte 126 counts " + std::to_string(extensions) + " extension blocks; the device takes at most one",
                       FileVerdict::Ignored);
    // The upper half would be another display's extension, or zeros.
    if (extensions == 1 && content.size() == kBlockSize)
        return Refused(check, "byte 126 announces an extension block, but the file holds only the 128-byte base block");
    if (!BlockSumsToZero(image.first(kBlockSize))) return Refused(check, ChecksumReason(image, 0));
    if (extensions == 1 && !BlockSumsToZero(image.subspan(kBlockSize, kBlockSize)))
        return Refused(check, ChecksumReason(image, 1));
    check.verdict = FileVerdict::Accepted;
    // A 256-byte file that counts no extension is an EDID of 128 bytes; its upper half still
    // enters the image, without a checksum test.
    check.edidSize = extensions == 1 ? kImageSize : kBlockSize;
    return check;
}

EdidDownloadPacket BuildDownloadPacket(const EdidImage& image) {
    // Zeroed first, so byte 0 and the bytes behind the image stay 0: 1 + 256 + 33 = 290.
    EdidDownloadPacket packet{};
    std::copy(image.begin(), image.end(), packet.begin() + 1);
    return packet;
}

FileRead ReadEdidFile(const std::string& path) {
    // With an error code passed in, a missing or unreachable path gives the default Unreadable
    // outcome, not an exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    if (error) return {};
    // A longer EDID is read too, to be offered in the 256 bytes the device takes.
    const bool longEdid = length > kImageSize && length <= kLongestEdid && length % kBlockSize == 0;
    // 384 bytes pass as three whole blocks; 300 bytes are turned away here, before a buffer is set
    // up for them.
    if (!LengthTaken(length) && !longEdid) return {ReadOutcome::WrongLength, {}, length};
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> content(length);
    if (!file.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(length))) return {};
    return {ReadOutcome::Read, std::move(content), length};
}

}  // namespace mc::edid
