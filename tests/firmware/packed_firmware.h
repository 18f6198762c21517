#pragma once
// Firmware files for tests against matrix-sim as a separate process: a main image packed by
// the matrix-fwpack program, and what the simulator's --save-firmware keeps of its upgrade.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/part_layout.h"
#include "support/file_text.h"

namespace mc::test {

using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from block to block, so a block kept in the wrong place shows; the
// padding 0xFF where the upgrade skips blocks, as matrix-fwpack asks of a main image.
inline Bytes MainImage(std::size_t size) {
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = firmware::SkippedAtBoundary(firmware::LastBlock(i)) ? 0xFF : static_cast<std::uint8_t>(i * 31 + i / 256 + 7);
    return image;
}

// `image` as the main controller's image of the file `dir`/`name`, written by matrix-fwpack
// (the build puts it beside matrix-sim); false when the program failed.
inline bool PackMainImage(const std::filesystem::path& dir, const Bytes& image, const std::string& name) {
    const std::filesystem::path plain = dir / (name + ".main"), packed = dir / name;
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const std::filesystem::path fwpack = std::filesystem::path(MATRIX_SIM_PATH).parent_path() / "matrix-fwpack";
    const std::string command =
        "'" + fwpack.string() + "' pack -o '" + packed.string() + "' --main '" + plain.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

// What --save-firmware keeps of an upgrade of the main `image` that no block had to be sent
// again: the blocks in the order sent, the last one filled up with zeros. Blocks 241..255 of
// each 64 KiB are never sent: the device's boundary after block 240 takes the upgrade to the
// next 64 KiB.
inline Bytes Part1AsKept(const Bytes& image) {
    const std::uint64_t blocks = firmware::LastBlock(image.size()) + 1;
    Bytes padded = image;
    padded.resize(blocks * firmware::kBlockDataSize, 0);
    Bytes kept;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        if (firmware::SkippedAtBoundary(b)) continue;
        const auto from = padded.begin() + static_cast<std::ptrdiff_t>(b * firmware::kBlockDataSize);
        kept.insert(kept.end(), from, from + static_cast<std::ptrdiff_t>(firmware::kBlockDataSize));
    }
    return kept;
}

}  // namespace mc::test
