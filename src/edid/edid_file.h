#pragma once
// The EDID file the Download row takes and the raw packet that carries it to the device.
// Pure rules over bytes: the page reads the file and shows the outcome.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edid/edid_blocks.h"

namespace mc::edid {

inline constexpr std::size_t kImageSize = 2 * kBlockSize;
inline constexpr std::size_t kDownloadPacketSize = 290;

// The last EDID taken from a file; a 128-byte file replaces only the lower half.
using EdidImage = std::array<std::uint8_t, kImageSize>;
// 00, the 256 bytes of the image, 33 zeros: no length, no checksum of its own.
using EdidDownloadPacket = std::array<std::uint8_t, kDownloadPacketSize>;

enum class FileVerdict {
    Accepted,
    Rejected,  // wrong length, header, block sum, or an extension the file does not hold
    Ignored,   // more than one extension block: no notice
};

struct FileCheck {
    FileVerdict verdict = FileVerdict::Rejected;
    EdidImage candidate{};     // the image as it becomes when accepted
    std::size_t edidSize = 0;  // bytes of the accepted EDID: 128 or 256
    std::string reason;        // the rule a file that is not accepted breaks
};

// Why a file of `length` bytes is not an EDID file the device takes.
std::string WrongLengthReason(std::uintmax_t length);

// The rules a file's whole content must pass to become the image.
FileCheck CheckEdidFile(std::span<const std::uint8_t> content, const EdidImage& current);

EdidDownloadPacket BuildDownloadPacket(const EdidImage& image);

// Reading the file from disk. A wrong length is found before the contents are read; an
// EDID of whole blocks longer than 256 bytes is read, for FitEdid.
enum class ReadOutcome { Read, WrongLength, Unreadable };
struct FileRead {
    ReadOutcome outcome = ReadOutcome::Unreadable;
    std::vector<std::uint8_t> content;
    std::uintmax_t length = 0;
};
FileRead ReadEdidFile(const std::string& path);

}  // namespace mc::edid
