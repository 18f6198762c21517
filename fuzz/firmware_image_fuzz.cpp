// The firmware file reader and the upgrade's reply table. Any bytes as a file: scrambling
// twice gives them back, the image holds them unscrambled, and every part the upgrade finds
// lies inside the image behind its own marker, one after the other, with the block count
// its length gives. Files written from controller images read back as those images where
// their content cannot be taken for a marker. Any reply, on either link and with any of the
// page's flags, is one of the table's steps, and only one the flags allow.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"
#include "firmware/upgrade_replies.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/command_set.h"

namespace {

using namespace mc;
using namespace mc::firmware;
using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

bool LooksLikeMarker(std::uint8_t a, std::uint8_t b) { return (a == 0xA3 || a == 0xA4) && (b == 0x5B || b == 0x5C); }

bool HoldsMarkerPair(Span bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (LooksLikeMarker(bytes[i], bytes[i + 1])) return true;
    return false;
}

Bytes DataOf(const FirmwareImage& image, const PlannedPart& part) {
    Bytes out;
    for (std::uint64_t o = part.dataOffset; o < part.dataOffset + part.dataLength; ++o) out.push_back(image.At(o));
    return out;
}

// A file of at least the shortest image, loaded.
std::unique_ptr<FirmwareImage> Loaded(Span file) {
    auto image = std::make_unique<FirmwareImage>();
    FUZZ_CHECK(image->Load(file) == LoadResult::Loaded && image->Length() == file.size());
    return image;
}

void CheckScrambling(Span file) {
    Bytes twice(file.begin(), file.end());
    UnscrambleImage(twice, twice.size());
    UnscrambleImage(twice, twice.size());
    FUZZ_CHECK(std::equal(twice.begin(), twice.end(), file.begin(), file.end()));
}

void CheckMarkerScan(const FirmwareImage& image, std::uint64_t from) {
    const std::uint64_t found = FindNextMarker(image, from);
    if (from >= image.Length()) {
        FUZZ_CHECK(found == from);
        return;
    }
    FUZZ_CHECK(found >= from && found <= image.Length());
    for (std::uint64_t o = from; o < found; ++o) FUZZ_CHECK(!LooksLikeMarker(image.At(o), image.At(o + 1)));
    if (found < image.Length()) FUZZ_CHECK(LooksLikeMarker(image.At(found), image.At(found + 1)));
}

// The plan of any image: parts in a row from offset 0, each behind its marker and inside
// the image, in the sections' order, ending at a bad marker (none, or one of a part that
// ran) or at a part that does not lead on.
UpgradePlan CheckPlan(const FirmwareImage& image) {
    const UpgradePlan plan = PlanUpgrade(image);
    std::uint64_t next = 0;
    std::vector<int> seen;
    for (const PlannedPart& p : plan.parts) {
        FUZZ_CHECK(p.part >= 1 && p.part <= 4);
        FUZZ_CHECK(seen.empty() || p.part > seen.back());
        seen.push_back(p.part);
        const SectionMarker& marker = MarkerOfPart(p.part);
        FUZZ_CHECK(p.markerOffset == next && p.markerOffset + 2 <= image.Length());
        FUZZ_CHECK(image.At(p.markerOffset) == marker.first && image.At(p.markerOffset + 1) == marker.second);
        FUZZ_CHECK(p.dataOffset == p.markerOffset + 2 && p.dataOffset + p.dataLength <= image.Length());
        FUZZ_CHECK(p.Blocks() == p.dataLength / kBlockDataSize + 1 && p.Blocks() <= kImageCapacity / kBlockDataSize + 1);
        next = p.dataOffset + p.dataLength;
    }
    if (plan.badMarker) {
        const SectionMarker* found = FindSectionMarker(image.At(next), image.At(next + 1));
        FUZZ_CHECK(plan.badMarkerOffset == next && (!found || (!seen.empty() && found->part <= seen.back())));
    }
    return plan;
}

void CheckAnyFile(Span file) {
    CheckScrambling(file);
    if (file.size() < kShortestImage) {
        FUZZ_CHECK(FirmwareImage().Load(file) == LoadResult::TooShort);
        return;
    }
    const std::unique_ptr<FirmwareImage> image = Loaded(file);
    const std::uint8_t key = ScrambleKey(file.size());
    for (std::size_t i = 0; i < file.size(); ++i) FUZZ_CHECK(image->At(i) == (file[i] ^ key));
    FUZZ_CHECK(image->At(file.size()) == 0 && image->At(kImageCapacity) == 0 && image->At(~std::uint64_t{0}) == 0);
    CheckPlan(*image);
    for (std::uint64_t from : {std::uint64_t{0}, std::uint64_t{1}, file.size() / 2, std::uint64_t{file.size()}})
        CheckMarkerScan(*image, from);
}

// A file written from controller images cut from the input: a main image takes the whole
// file; without one, a slave image (before an IR image or at the end) or a lone panel image
// free of marker pairs reads back as itself.
void CheckWrittenFile(const ControllerImages& images) {
    const Bytes file = MergedImage(images);
    FUZZ_CHECK(file.size() <= kImageCapacity);
    if (file.empty()) {
        FUZZ_CHECK(FirmwareImage().Load(file) == LoadResult::TooShort);
        return;
    }
    const std::unique_ptr<FirmwareImage> image = Loaded(file);
    const UpgradePlan plan = CheckPlan(*image);
    const auto& [main, slave, ir, panel] = images;
    FUZZ_CHECK(!plan.parts.empty());
    const PlannedPart& first = plan.parts.front();
    if (!main.empty()) {
        FUZZ_CHECK(plan.parts.size() == 1 && first.part == 1 && first.dataLength == file.size() - 2);
        return;
    }
    if (!slave.empty()) {
        FUZZ_CHECK(first.part == 2);
        // The slave part runs to the IR section, or to the end of the file without one.
        if (!HoldsMarkerPair(slave) && (!ir.empty() || panel.empty())) {
            const Bytes data = DataOf(*image, first);
            FUZZ_CHECK(std::equal(data.begin(), data.end(), slave.begin(), slave.end()));
        }
        return;
    }
    if (ir.empty() && !HoldsMarkerPair(panel)) {
        FUZZ_CHECK(plan.parts.size() == 1 && first.part == 4);
        const Bytes data = DataOf(*image, first);
        FUZZ_CHECK(std::equal(data.begin(), data.end(), panel.begin(), panel.end()));
    }
}

ControllerImages CutImages(mc::fuzz::FuzzInput& input) {
    const std::uint8_t present = input.Byte();
    ControllerImages images;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t length = input.Byte() * 4u + input.Byte() % 4u;
        const Span taken = input.Bytes(length);
        if (present & (1u << i)) images[i] = taken;
    }
    return images;
}

// The keys of the table's rows.
constexpr CommandKey kKeys[] = {command::kDeviceType,     command::kMatrixSize,     command::kVersion,
                                command::kIdentification, command::kFirmwarePart1, command::kFirmwarePart2,
                                command::kFirmwarePart3,  command::kStandbyReport};

// Replies near the table's rows, so that mutated inputs reach every step: the key of a row
// or any key, and the bytes as the input gives them.
CommandFrame ReplyFrom(mc::fuzz::FuzzInput& input) {
    CommandFrame frame{};
    const Span bytes = input.Bytes(frame.size());
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    const std::uint8_t choice = input.Byte();
    if (choice < 2 * std::size(kKeys)) {
        frame[kFrameGroup] = kKeys[choice % std::size(kKeys)].group;
        frame[kFrameCommand] = kKeys[choice % std::size(kKeys)].command;
    }
    return frame;
}

bool IsDeviceInfo(UpgradeReply r) {
    using R = UpgradeReply;
    return r == R::DeviceType || r == R::MatrixSize || r == R::Version || r == R::Identification;
}

void CheckReply(const CommandFrame& frame, bool tcp, const UpgradeReplyFlags& flags) {
    using namespace command;
    const UpgradeReply r = DecodeUpgradeReply(frame, tcp, flags);
    FUZZ_CHECK(static_cast<std::size_t>(r) < kUpgradeReplyKinds);
    if (r == UpgradeReply::None) return;
    const CommandKey key = KeyOf(frame);
    FUZZ_CHECK(std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys));
    if (IsDeviceInfo(r)) FUZZ_CHECK(flags.upgradeRequested == 0);
    if (r == UpgradeReply::Standby) FUZZ_CHECK(key == kStandbyReport && (!tcp || flags.queryReady == 1));
    if (r == UpgradeReply::RebootDone) FUZZ_CHECK(tcp ? flags.deviceInfoMode == 0 : flags.upgradeRequested == 1);
    if (!IsDeviceInfo(r) && r != UpgradeReply::Standby && tcp) FUZZ_CHECK(flags.deviceInfoMode == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mc::fuzz::FuzzInput input(data, size);
    // The first byte picks what the rest is: a file as it is, controller images, or replies.
    switch (input.Byte() % 3) {
        case 0:
            CheckAnyFile(input.Rest());
            break;
        case 1:
            CheckWrittenFile(CutImages(input));
            break;
        default:
            while (!input.Empty()) {
                const std::uint8_t f = input.Byte();
                const UpgradeReplyFlags flags{f % 3, (f / 3) % 3, (f / 9) % 3};
                CheckReply(ReplyFrom(input), (f / 27) % 2 == 1, flags);
            }
            break;
    }
    return 0;
}
