#include "edid/edid_fit.h"

#include <algorithm>

#include "edid/cta_block.h"
#include "edid/displayid_block.h"
#include "edid/edid_blocks.h"

namespace mc::edid {

namespace {

std::string CountProblem(std::span<const std::uint8_t> edid, std::size_t held) {
    const std::size_t counted = ExtensionCount(edid);
    if (counted == held) return {};
    const std::string counter =
        counted == edid[kExtensionCountOffset] ? "byte 126 counts " : "the extension override counts ";
    return counter + std::to_string(counted) + " extension blocks, but the file holds " + std::to_string(held);
}

std::string ValidityProblem(std::span<const std::uint8_t> edid) {
    if (edid.empty() || edid.size() % kBlockSize != 0 || edid.size() > kLongestEdid)
        return "the file holds " + std::to_string(edid.size()) + " bytes, not whole 128-byte blocks of an EDID";
    if (!HasHeader(edid)) return "bytes 0..7 are not the EDID header 00 FF FF FF FF FF FF 00";
    const std::size_t blocks = edid.size() / kBlockSize;
    if (std::string problem = CountProblem(edid, blocks - 1); !problem.empty()) return problem;
    for (std::size_t n = 0; n < blocks; ++n)
        if (!BlockSumsToZero(edid.subspan(n * kBlockSize, kBlockSize)))
            return "block " + std::to_string(n) + "'s checksum is wrong";
    return {};
}

void Seal(std::span<std::uint8_t> block) { block[kChecksumOffset] = ExpectedChecksum(block); }

// The override of the kept CTA-861 block made true of the fitted EDID: its count becomes the
// one block it holds; one without a count, or with bytes beyond it, is taken out and what
// follows it moves up.
void FitOverride(std::span<std::uint8_t> cta, FittedEdid& fit) {
    const std::optional<DataBlockPlace> place = FindExtensionOverride(cta);
    if (!place) return;
    constexpr std::size_t kCountLength = 2;  // the extended tag and the count
    if (place->length >= kCountLength) fit.overrideClaimed = cta[place->at + 2];
    if (place->length == kCountLength) {
        cta[place->at + 2] = 1;
        fit.extensionOverride = OverrideFit::Rewritten;
        return;
    }
    const std::size_t size = 1 + place->length;
    std::copy(cta.begin() + std::ptrdiff_t(place->at + size), cta.begin() + kChecksumOffset,
              cta.begin() + std::ptrdiff_t(place->at));
    std::fill(cta.begin() + std::ptrdiff_t(kChecksumOffset - size), cta.begin() + kChecksumOffset, 0);
    cta[2] = static_cast<std::uint8_t>(cta[2] - size);
    fit.extensionOverride = OverrideFit::Dropped;
}

// What each left-out block held that the fitted EDID lacks.
void DescribeLeftOut(std::span<const std::uint8_t> edid, FittedEdid& fit) {
    const EdidInfo kept = ReadEdidInfo(fit.bytes);
    const auto extensions = ExtensionBlocks(edid);
    for (LeftOutBlock& left : fit.leftOut) {
        const ExtensionModes named = ReadExtensionModes(extensions[left.index - 1]);
        for (const VideoMode& m : named.modes)
            if (std::none_of(kept.modes.begin(), kept.modes.end(), [&](const VideoMode& k) { return SameMode(k, m); }))
                left.modes.push_back(m);
        left.preferred = named.preferred;
    }
}

}  // namespace

FittedEdid FitEdid(std::span<const std::uint8_t> edid) {
    FittedEdid fit;
    fit.problem = ValidityProblem(edid);
    if (!fit.problem.empty()) return fit;
    fit.bytes.assign(edid.begin(), edid.begin() + kBlockSize);
    const auto extensions = ExtensionBlocks(edid);
    bool ctaTaken = false;
    for (std::size_t n = 0; n < extensions.size(); ++n) {
        const auto block = extensions[n];
        if (!ctaTaken && block[0] == kCtaTag) {
            fit.bytes.insert(fit.bytes.end(), block.begin(), block.end());
            ctaTaken = true;
            continue;
        }
        fit.leftOut.push_back({n + 1, ExtensionTypeName(block[0]), {}, {}});
    }
    fit.bytes[kExtensionCountOffset] = ctaTaken ? 1 : 0;
    const std::span<std::uint8_t> bytes(fit.bytes);
    if (ctaTaken) FitOverride(bytes.subspan(kBlockSize, kBlockSize), fit);
    for (std::size_t at = 0; at < fit.bytes.size(); at += kBlockSize) Seal(bytes.subspan(at, kBlockSize));
    DescribeLeftOut(edid, fit);
    return fit;
}

std::string BlockName(const LeftOutBlock& block) {
    return "block " + std::to_string(block.index) + " (" + block.kind + ")";
}

std::vector<std::string> FitLines(const FittedEdid& fit) {
    std::vector<std::string> lines;
    if (fit.leftOut.empty()) lines.emplace_back("Left out: nothing");
    bool displayIdModesLost = false;
    std::optional<VideoMode> displayIdPreferredLost;
    for (const LeftOutBlock& block : fit.leftOut) {
        lines.push_back("Left out: " + BlockName(block));
        lines.push_back(block.modes.empty() ? "  no mode the fitted EDID lacks"
                                            : "  modes only it names: " + ModesText(block.modes));
        if (block.preferred) lines.push_back("  its preferred timing: " + ModeText(*block.preferred));
        if (block.kind != ExtensionTypeName(kDisplayIdTag)) continue;
        displayIdModesLost = displayIdModesLost || !block.modes.empty();
        if (!displayIdPreferredLost) displayIdPreferredLost = block.preferred;
    }
    if (fit.extensionOverride == OverrideFit::Rewritten)
        lines.push_back("Extension override: it counted " + std::to_string(fit.overrideClaimed) +
                        " extension blocks; it now counts 1, the block the file holds");
    if (fit.extensionOverride == OverrideFit::Dropped)
        lines.emplace_back("Extension override: taken out, as it held other than the one byte of its count");
    if (fit.bytes.size() == kBlockSize && !fit.leftOut.empty()) {
        std::string line = "The device takes these 128 bytes as a bare base block, with no extension block: sources "
                           "see only the base block's modes";
        if (displayIdModesLost) line += ", without the DisplayID-only modes above";
        if (displayIdPreferredLost)
            line += ", and not the DisplayID preferred timing " + ModeText(*displayIdPreferredLost);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace mc::edid
