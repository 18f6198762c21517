#include "firmware/upgrade_problem.h"

#include <cstdio>

#include "firmware/merged_image.h"
#include "firmware/part_layout.h"

namespace mc::firmware {

namespace {

// "blocks 241..255": the blocks of each 64 KiB that the device's bank boundary skips.
std::string SkippedBlocksText() {
    return "blocks " + std::to_string(kBlockBeforeBoundary + 1) + ".." + std::to_string(kBlocksPerBank - 1);
}

std::string SkippedDataText(std::uint64_t offset) {
    const std::uint64_t bank = offset / (kBlocksPerBank * kBlockDataSize) * kBlocksPerBank * kBlockDataSize;
    return "part 1 data byte " + std::to_string(offset) + " is not the padding 0xFF, but bytes " +
           std::to_string(bank + (kBlockBeforeBoundary + 1) * kBlockDataSize) + ".." +
           std::to_string(bank + kBlocksPerBank * kBlockDataSize - 1) + " of every 64 KiB lie in the " +
           SkippedBlocksText() + " the upgrade skips at the device's bank boundary: they never reach the device";
}

std::string BadMarkerText(const FirmwareImage& image, std::uint64_t offset) {
    const std::uint8_t a = image.At(offset), b = image.At(offset + 1);
    const SectionMarker* again = FindSectionMarker(a, b);
    return (again ? "the marker of part " + std::to_string(again->part) + ", which already ran,"
                  : std::string("no section marker")) +
           " at " + std::to_string(offset) + " (bytes " + ByteText(a) + " " + ByteText(b) +
           "): the upgrade stops there with \"Upgrade failed!\"";
}

}  // namespace

std::string ByteText(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

std::string UpgradeProblem(const FirmwareImage& image) {
    const UpgradePlan plan = PlanUpgrade(image);
    if (plan.badMarker) return BadMarkerText(image, plan.badMarkerOffset);
    for (const PlannedPart& p : plan.parts) {
        if (p.NeverCompletes())
            return "part " + std::to_string(p.part) + " holds " + std::to_string(p.dataLength) +
                   " data bytes, one block: a part's first block goes with the data command, so it never gets "
                   "the last-block command, and the upgrade ends in \"Time out!\"";
        if (p.part != 1) continue;
        // Part 1's data begin at image byte 2 and run to the end of the image.
        const auto data = image.Bytes().subspan(2);
        if (const std::uint64_t skipped = FirstSkippedDataByte(data); skipped < data.size())
            return SkippedDataText(skipped);
        if (p.EndsInBoundaryGap())
            return "part 1's last block (" + std::to_string(LastBlock(p.dataLength)) + ") is one of the " +
                   SkippedBlocksText() +
                   " of its 64 KiB the upgrade skips at the device's bank boundary: it is never sent, and the "
                   "upgrade ends in \"Time out!\"";
    }
    return {};
}

}  // namespace mc::firmware
