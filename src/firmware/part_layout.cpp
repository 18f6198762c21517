/*
 * Works out, from the unscrambled image alone, which parts an upgrade would run and where their
 * data lies. PlanUpgrade starts at offset 0, identifies the marker there, sizes the section and
 * moves to the section's end until a part is final or a marker is bad. The other functions answer
 * single questions about markers and skipped bytes.
 */
#include "firmware/part_layout.h"

#include <array>

#include "firmware/merged_image.h"

namespace mc::firmware {

std::uint64_t FindNextMarker(const FirmwareImage& image, std::uint64_t from) {
    if (from >= image.Length()) return from;
    for (std::uint64_t o = from; o < image.Length(); ++o) {
        // At gives 0 past the end, so a lone first marker byte at the very end does not match.
        const std::uint8_t a = image.At(o), b = image.At(o + 1);
        if ((a == 0xA3 || a == 0xA4) && (b == 0x5B || b == 0x5C)) return o;
    }
    return image.Length();
}

std::uint64_t FirstSkippedDataByte(std::span<const std::uint8_t> part1Data) {
    for (std::uint64_t o = 0; o < part1Data.size(); ++o)
        if (SkippedAtBoundary(LastBlock(o)) && part1Data[static_cast<std::size_t>(o)] != 0xFF) return o;
    // The size itself means that no byte other than 0xFF falls in a skipped block.
    return part1Data.size();
}

std::uint64_t MainMarkerBehind(const FirmwareImage& image) {
    const SectionMarker& main = MarkerOfPart(1);
    if (image.At(0) == main.first && image.At(1) == main.second) return 0;
    for (std::uint64_t o = 2; o + 1 < image.Length(); ++o)
        if (image.At(o) == main.first && image.At(o + 1) == main.second) return o;
    // 0 stands both for a leading main marker and for none at all; a marker found further back
    // gives at least 2.
    return 0;
}

// The same arithmetic as the page: partEnd[k] is the offset just past part k's data.
UpgradePlan PlanUpgrade(const FirmwareImage& image) {
    UpgradePlan plan;
    std::array<std::uint64_t, 5> partEnd{};
    std::uint64_t marker = 0;
    for (;;) {
        // An empty image reads as 0, 0, which is no marker, so it ends as a bad marker at offset
        // 0.
        const SectionMarker* m = FindSectionMarker(image.At(marker), image.At(marker + 1));
        // A section of a part that already ran fails the upgrade, as a missing marker does.
        if (!m || (!plan.parts.empty() && m->part <= plan.parts.back().part)) {
            plan.badMarker = true;
            plan.badMarkerOffset = marker;
            return plan;
        }
        PlannedPart p;
        p.part = m->part;
        p.markerOffset = marker;
        switch (m->part) {
            case 1:
                // Part 1 takes the rest of the image, so the plan ends with it.
                partEnd[1] = image.Length();
                p.dataOffset = 2;
                p.dataLength = partEnd[1] - 2;
                break;
            case 2:
                partEnd[2] = FindNextMarker(image, partEnd[1] + 2);
                p.dataOffset = partEnd[1] + 2;
                p.dataLength = partEnd[2] - partEnd[1] - 2;
                break;
            case 3:
                partEnd[3] = FindNextMarker(image, partEnd[2] + 2);
                // partEnd[1] is still 0 here, as a plan with part 1 has already returned. With 10
                // data bytes in part 2 and 5 in part 3, partEnd[2] is 12, the offset 14 and the
                // length 19 - 12 - 2 = 5.
                p.dataOffset = partEnd[1] + partEnd[2] + 2;
                p.dataLength = partEnd[3] - partEnd[2] - partEnd[1] - 2;
                break;
            default:
                partEnd[4] = FindNextMarker(image, partEnd[3] + 2);
                p.dataOffset = marker + 2;
                p.dataLength = partEnd[4] - marker - 2;
                break;
        }
        plan.parts.push_back(p);
        // Only a completed part 1 or 2 leads on, and only when its end lies inside the image.
        if (m->part > 2 || partEnd[m->part] >= image.Length()) return plan;
        marker = partEnd[m->part];
    }
}

}  // namespace mc::firmware
