// An EDID file of any content, through the file rules, the download packet and the EDID
// reader. Accepted files are exactly those the rules describe and become the image byte for
// byte; the packet carries the image and nothing else; what the reader reports is made
// only of what an EDID can hold, from the accepted EDID and from bytes of any length.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>

#include "edid/edid_file.h"
#include "edid/edid_fit.h"
#include "edid/edid_info.h"
#include "fuzz_check.h"

namespace {

using namespace mc::edid;

bool SumsToZero(std::span<const std::uint8_t> block) {
    return std::accumulate(block.begin(), block.end(), std::uint8_t{0}) == 0;
}

bool StartsWithHeader(std::span<const std::uint8_t> image) {
    static constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return std::equal(std::begin(kHeader), std::end(kHeader), image.begin());
}

void CheckRules(std::span<const std::uint8_t> content, const EdidImage& current, const FileCheck& check) {
    const bool lengthTaken = content.size() == kBlockSize || content.size() == kImageSize;
    if (!lengthTaken) {
        FUZZ_CHECK(check.verdict == FileVerdict::Rejected);
        return;
    }
    // The candidate is the file over the current image.
    FUZZ_CHECK(std::equal(content.begin(), content.end(), check.candidate.begin()));
    FUZZ_CHECK(std::equal(check.candidate.begin() + static_cast<std::ptrdiff_t>(content.size()),
                          check.candidate.end(), current.begin() + static_cast<std::ptrdiff_t>(content.size())));
    const std::span<const std::uint8_t> image(check.candidate);
    const std::uint8_t extensions = image[kExtensionCountOffset];
    // A 128-byte file announcing an extension would send whatever upper half the image held.
    const bool announcedButMissing = extensions == 1 && content.size() == kBlockSize;
    const bool accepted = StartsWithHeader(image) && extensions <= 1 && !announcedButMissing &&
                          SumsToZero(image.first(kBlockSize)) &&
                          (extensions == 0 || SumsToZero(image.subspan(kBlockSize, kBlockSize)));
    FUZZ_CHECK((check.verdict == FileVerdict::Accepted) == accepted);
    FUZZ_CHECK((check.verdict == FileVerdict::Ignored) == (StartsWithHeader(image) && extensions > 1));
    if (accepted) FUZZ_CHECK(check.edidSize == (extensions == 1 ? kImageSize : kBlockSize));
    FUZZ_CHECK(accepted == check.reason.empty());
}

void CheckPacket(const EdidImage& image) {
    const EdidDownloadPacket packet = BuildDownloadPacket(image);
    FUZZ_CHECK(packet[0] == 0);
    FUZZ_CHECK(std::equal(image.begin(), image.end(), packet.begin() + 1));
    FUZZ_CHECK(std::all_of(packet.begin() + 1 + kImageSize, packet.end(), [](std::uint8_t b) { return b == 0; }));
}

void CheckInfo(std::span<const std::uint8_t> edid) {
    const EdidInfo info = ReadEdidInfo(edid);
    if (edid.size() < kBlockSize) FUZZ_CHECK(info.manufacturer.empty() && info.productName.empty() && !info.preferredMode);
    FUZZ_CHECK(info.manufacturer.empty() ||
               (info.manufacturer.size() == 3 &&
                std::all_of(info.manufacturer.begin(), info.manufacturer.end(), [](char c) { return c >= 'A' && c <= 'Z'; })));
    FUZZ_CHECK(info.productName.size() <= 13 && (info.productName.empty() || info.productName.back() != ' '));
    FUZZ_CHECK(std::all_of(info.productName.begin(), info.productName.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }));
    // 12-bit active sizes in the base and CTA-861 blocks, 16-bit ones in DisplayID; an
    // interlaced height counts both fields. Only a native mode may lack a refresh rate.
    auto plausible = [](const VideoMode& m, bool refreshKnown) {
        FUZZ_CHECK(m.width > 0 && m.width <= 65536);
        FUZZ_CHECK(m.height > 0 && m.height <= (m.interlaced ? 2 * 65536 : 65536));
        FUZZ_CHECK(std::isfinite(m.refreshHz) && (refreshKnown ? m.refreshHz > 0 : m.refreshHz >= 0));
    };
    if (info.preferredMode) plausible(*info.preferredMode, true);
    if (info.nativeMode) plausible(*info.nativeMode, false);
    for (const VideoMode& m : info.modes) plausible(m, true);
    const std::string text = DescribeEdid(info);
    FUZZ_CHECK(text.empty() == (info.manufacturer.empty() && info.productName.empty() && !info.preferredMode));
    // The largest modes share one size; the rates are one byte of 5 MHz steps.
    auto area = [](const VideoMode& m) { return std::int64_t(m.width) * m.height; };
    for (const VideoMode& m : info.largestModes) FUZZ_CHECK(area(m) == area(info.largestModes[0]));
    FUZZ_CHECK(info.maxTmdsMHz >= 0 && info.maxTmdsMHz <= 255 * 5);
    FUZZ_CHECK(info.extensionTypes.size() <= edid.size() / kBlockSize);
    SummaryLines(info);
}

// Whatever is fitted is an EDID the device takes, of the base block and at most one more.
void CheckFit(std::span<const std::uint8_t> edid) {
    const FittedEdid fit = FitEdid(edid);
    FUZZ_CHECK(fit.bytes.empty() != fit.problem.empty());
    if (fit.bytes.empty()) return;
    const FileCheck check = CheckEdidFile(fit.bytes, EdidImage{});
    FUZZ_CHECK(check.verdict == FileVerdict::Accepted && check.edidSize == fit.bytes.size());
    FUZZ_CHECK(std::equal(edid.begin() + 8, edid.begin() + 126, fit.bytes.begin() + 8));
    // A source that trusts the kept block's extension override asks for no block beyond it.
    FUZZ_CHECK(ExtensionCount(fit.bytes) == fit.bytes.size() / kBlockSize - 1);
    FUZZ_CHECK(!FitLines(fit).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> content(data, size);
    EdidImage current;
    for (std::size_t i = 0; i < current.size(); ++i) current[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    const FileCheck check = CheckEdidFile(content, current);
    CheckRules(content, current, check);
    CheckPacket(check.candidate);
    CheckInfo(content);
    CheckFit(content);
    if (check.verdict == FileVerdict::Accepted) CheckInfo(std::span<const std::uint8_t>(check.candidate).first(check.edidSize));
    return 0;
}
