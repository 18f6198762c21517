/*
 * Saves the payload of raw transfers to disk, choosing the kind by the command's group; other
 * groups are ignored. An empty directory name turns its kind off. The returned text is either a
 * write failure, reported each time, or a note about a refusal, given once per kind; refused data
 * is saved all the same.
 */
#include "transfer_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/device_commands.h"

namespace mc::simprog {
namespace {

// Both transfers carry one leading byte (zero, or the block's checksum) before the data.
constexpr std::size_t kDataOffset = 1;
constexpr std::size_t kDataSize = 256;

// Writes the data bytes of `raw`; empty on success, else the reason.
std::string WriteData(const std::string& path, const char* mode, std::span<const std::uint8_t> raw) {
    // At least 257 bytes are needed. Checking before fopen means a short transfer neither creates
    // nor empties a file.
    if (raw.size() < kDataOffset + kDataSize) return path + ": transfer too short to keep";
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) return path + ": " + std::strerror(errno);
    bool written = std::fwrite(raw.data() + kDataOffset, 1, kDataSize, file) == kDataSize;
    // fclose stands first so that it runs even after a failed write; it also reports errors that
    // show only when buffered data is flushed.
    written = std::fclose(file) == 0 && written;
    return written ? "" : path + ": write failed";
}

}  // namespace

std::string TransferStore::Keep(const CommandFrame& command, std::span<const std::uint8_t> raw,
                                const CommandFrame& answer) {
    if (command[kFrameGroup] == command::kEdidGroup) return KeepEdid(raw, answer);
    if (command[kFrameGroup] == command::kFirmwareGroup) return KeepFirmware(command, raw, answer);
    return "";
}

std::string TransferStore::KeepEdid(std::span<const std::uint8_t> raw, const CommandFrame& answer) {
    if (edidDir_.empty()) return "";
    std::string path = edidDir_ + "/edid-" + std::to_string(++edidCount_) + ".bin";
    if (std::string failure = WriteData(path, "wb", raw); !failure.empty()) return failure;
    if (BodyOf(answer).p1 == sim::kEdidNotSupported && !edidRefusalTold_) {
        edidRefusalTold_ = true;
        return "EDID packet refused: no download request was answered ready before it; kept " + path;
    }
    return "";
}

std::string TransferStore::KeepFirmware(const CommandFrame& command, std::span<const std::uint8_t> raw,
                                        const CommandFrame& answer) {
    if (firmwareDir_.empty()) return "";
    const int part = command[kFrameCommand];
    std::string path = firmwareDir_ + "/firmware-part" + std::to_string(part) + ".bin";
    // A part not seen before is inserted as false. Its first block opens the file with "wb",
    // dropping what an earlier run left; the second appends, giving 512 bytes.
    bool& started = partsStarted_[part];
    if (std::string failure = WriteData(path, started ? "ab" : "wb", raw); !failure.empty()) return failure;
    // Set only after a successful write, so if the first one fails, the next block starts the file
    // over.
    started = true;
    if (BodyOf(answer).p1 == sim::kFirmwareRefused && !firmwareRefusalTold_) {
        firmwareRefusalTold_ = true;
        return "firmware block refused: its part was not started or its sum is wrong; kept " + path;
    }
    return "";
}

}  // namespace mc::simprog
