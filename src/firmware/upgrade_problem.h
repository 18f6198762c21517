#pragma once
// The rules of an image the upgrade can carry whole to the device. The FW Upgrade page
// refuses at open a file that breaks one, matrix-fwpack writes none and its "info" names the
// rule: one set of rules, so that the tool and the page never disagree.

#include <cstdint>
#include <string>

#include "firmware/firmware_image.h"

namespace mc::firmware {

// Why the upgrade could not carry `image` whole, in a sentence without a capital or a full
// stop, or nothing: two bytes where a section marker must be; a part 1 or 2 of one block,
// which never gets the last-block command; part 1 data other than the padding 0xFF in the
// blocks each 64 KiB bank skips, which never reach the device; a last block of part 1 among
// those skipped blocks, which is never sent.
std::string UpgradeProblem(const FirmwareImage& image);

// "0xA5": a byte as the texts of the page and the tools write it.
std::string ByteText(std::uint8_t b);

}  // namespace mc::firmware
