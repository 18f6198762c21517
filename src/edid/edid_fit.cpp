/*
 * Cuts an EDID down to one or two blocks with a matching extension count and checksums. FitEdid
 * goes on only with input in which ValidityProblem finds nothing wrong, copies the blocks it keeps
 * and names the others in leftOut. A failure is told by empty bytes together with a problem text.
 */
#include "edid/edid_fit.h"

#include "edid/cta_block.h"
#include "edid/edid_blocks.h"

namespace mc::edid {

namespace {

std::string ValidityProblem(std::span<const std::uint8_t> edid) {
    // The size test comes first because the lines below index byte 126 and cut whole blocks.
    if (edid.empty() || edid.size() % kBlockSize != 0 || edid.size() > kLongestEdid)
        return "the file holds " + std::to_string(edid.size()) + " bytes, not whole 128-byte blocks of an EDID";
    if (!HasHeader(edid)) return "bytes 0..7 are not the EDID header 00 FF FF FF FF FF FF 00";
    const std::size_t blocks = edid.size() / kBlockSize;
    // 384 bytes are three blocks, so byte 126 must be 2.
    if (edid[kExtensionCountOffset] != blocks - 1)
        return "byte 126 counts " + std::to_string(edid[kExtensionCountOffset]) + " extension blocks, but the file holds " +
               std::to_string(blocks - 1);
    for (std::size_t n = 0; n < blocks; ++n)
        if (!BlockSumsToZero(edid.subspan(n * kBlockSize, kBlockSize)))
            return "block " + std::to_string(n) + "'s checksum is wrong";
    return {};
}

void Seal(std::span<std::uint8_t> block) { block[kChecksumOffset] = ExpectedChecksum(block); }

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
        // Only the first CTA-861 block is kept; a second one falls through to leftOut like any
        // other kind.
        if (!ctaTaken && block[0] == kCtaTag) {
            fit.bytes.insert(fit.bytes.end(), block.begin(), block.end());
            ctaTaken = true;
            continue;
        }
        fit.leftOut.push_back("block " + std::to_string(n + 1) + " (" + ExtensionTypeName(block[0]) + ")");
    }
    // Byte 126 is part of block 0's sum, so it has to be set before the blocks are sealed.
    fit.bytes[kExtensionCountOffset] = ctaTaken ? 1 : 0;
    for (std::size_t at = 0; at < fit.bytes.size(); at += kBlockSize)
        Seal(std::span<std::uint8_t>(fit.bytes).subspan(at, kBlockSize));
    return fit;
}

}  // namespace mc::edid
