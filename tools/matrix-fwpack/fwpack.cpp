#include "fwpack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/command_line.h"
#include "firmware/firmware_image.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"
#include "fwpack_files.h"

namespace mc::fwpack {
namespace {

using namespace firmware;

constexpr std::string_view kProgram = "matrix-fwpack";

cli::ProgramHelp Help() {
    return {kProgram,
            {"pack -o OUT.fw [--main FILE] [--slave FILE] [--ir FILE] [--panel FILE]", "info FILE.fw"},
            "Writes the HDMI matrix switcher's firmware files from controller images, and explains a "
            "firmware file the way the FW Upgrade page will read it.",
            {{"Commands",
              {{"pack", "builds a firmware file from up to four controller images, in the order main, "
                        "slave 1, IR 2, panel 3, each behind its section marker, scrambled with the key of "
                        "the file's length. At least one image is needed; the file may hold at most 200000 "
                        "bytes, as the FW Upgrade page reads no more. A file the upgrade could not carry to "
                        "its end (a part of one block, sections out of order, a last block the upgrade "
                        "skips) is not written, nor one whose main image holds anything but 0xFF in bytes "
                        "61696..65535 of a 64 KiB, which the upgrade never sends."},
               {"info", "prints a firmware file's length, its key, and the parts the upgrade will find in "
                        "it, with their offsets, sizes and the blocks sent, what would stop the upgrade, a "
                        "warning for part 1 data the upgrade skips, and a note for a main marker behind "
                        "another section."}},
              ""},
             {"Options",
              {{"-o OUT.fw", "pack: the firmware file to write"},
               {"--main FILE", "pack: the main controller's image"},
               {"--slave FILE", "pack: the slave controller's image"},
               {"--ir FILE", "pack: the IR controller's image"},
               {"--panel FILE", "pack: the front panel's image"}},
              ""},
             {"Exit status",
              {{"0", "done"},
               {"1", "a file is missing or unreadable, or the result is unusable"},
               {"2", "the command line is wrong"}},
              ""}}};
}

// The image options of "pack", in the order of the file's sections.
constexpr std::array<std::string_view, 4> kImageOptions{"--main", "--slave", "--ir", "--panel"};

int Usage(std::ostream& err, const std::string& problem) {
    err << cli::UsageText(kProgram, problem);
    return kExitUsage;
}

int Failed(std::ostream& err, const std::string& problem) {
    err << cli::ProblemText(kProgram, problem);
    return kExitFailed;
}

std::string Hex(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// "blocks 241..255": the blocks of each 64 KiB that the device's bank boundary skips.
std::string SkippedBlocksText() {
    return "blocks " + std::to_string(kBlockBeforeBoundary + 1) + ".." + std::to_string(kBlocksPerBank - 1);
}

std::string GapText(std::uint64_t offset) {
    const std::uint64_t bank = offset / (kBlocksPerBank * kBlockDataSize) * kBlocksPerBank * kBlockDataSize;
    return "byte " + std::to_string(offset) + " is not the padding 0xFF, but bytes " +
           std::to_string(bank + (kBlockBeforeBoundary + 1) * kBlockDataSize) + ".." +
           std::to_string(bank + kBlocksPerBank * kBlockDataSize - 1) +
           " of every 64 KiB lie in the " + SkippedBlocksText() +
           " the upgrade skips at the device's bank boundary";
}

// Why the upgrade cannot carry `image` to its end, or nothing.
std::string UpgradeProblem(const FirmwareImage& image, const UpgradePlan& plan) {
    if (plan.badMarker) {
        const std::uint8_t a = image.At(plan.badMarkerOffset), b = image.At(plan.badMarkerOffset + 1);
        const SectionMarker* again = FindSectionMarker(a, b);
        return (again ? "the marker of part " + std::to_string(again->part) + ", which already ran,"
                      : std::string("no section marker")) +
               " at " + std::to_string(plan.badMarkerOffset) + " (bytes " + Hex(a) + " " + Hex(b) +
               "): the upgrade stops there with \"Upgrade failed!\"";
    }
    for (const PlannedPart& p : plan.parts) {
        if (p.NeverCompletes())
            return "part " + std::to_string(p.part) + " holds " + std::to_string(p.dataLength) +
                   " data bytes, one block: a part's first block goes with the data command, so it never gets "
                   "the last-block command, and the upgrade ends in \"Time out!\"";
        if (p.EndsInBoundaryGap())
            return "part 1's last block (" + std::to_string(LastBlock(p.dataLength)) + ") is one of the " +
                   SkippedBlocksText() +
                   " of its 64 KiB the upgrade skips at the device's bank boundary: it is never sent, and the "
                   "upgrade ends in \"Time out!\"";
    }
    return {};
}

int Pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> output;
    std::array<std::optional<std::string>, 4> inputs;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) return Usage(err, option + " needs a file");
        if (option == "-o") {
            output = args[i + 1];
            continue;
        }
        std::size_t k = 0;
        while (k < kImageOptions.size() && kImageOptions[k] != option) ++k;
        if (k == kImageOptions.size()) return Usage(err, "unknown option " + option);
        if (inputs[k]) return Usage(err, option + " given twice");
        inputs[k] = args[i + 1];
    }
    if (!output) return Usage(err, "pack needs -o OUT.fw");

    std::array<std::vector<std::uint8_t>, 4> images;
    ControllerImages spans;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        if (!inputs[k]) continue;
        FileBytes file = ReadWholeFile(*inputs[k]);
        if (!file.error.empty()) return Failed(err, file.error);
        images[k] = std::move(file.bytes);
        spans[k] = images[k];
    }
    const std::vector<std::uint8_t> merged = MergedImage(spans);
    if (merged.empty()) return Failed(err, "nothing to pack: give at least one non-empty image");
    if (merged.size() > kImageCapacity)
        return Failed(err, "the file would hold " + std::to_string(merged.size()) + " bytes, over the limit of " +
                               std::to_string(kImageCapacity) + " the upgrade reads");
    if (const std::span<const std::uint8_t> main = images[0]; FirstSkippedDataByte(main) < main.size())
        return Failed(err, "nothing written: main image " + GapText(FirstSkippedDataByte(main)));
    auto image = std::make_unique<FirmwareImage>();
    image->Load(merged);
    if (std::string problem = UpgradeProblem(*image, PlanUpgrade(*image)); !problem.empty())
        return Failed(err, "nothing written: " + problem);
    if (std::string failure = WriteWholeFile(*output, merged); !failure.empty()) return Failed(err, failure);
    out << *output << ": " << merged.size() << " bytes, key " << Hex(ScrambleKey(merged.size())) << "\n";
    return kExitOk;
}

void PrintPart(std::ostream& out, const PlannedPart& p) {
    const SectionMarker& m = MarkerOfPart(p.part);
    out << "part " << p.part << " (" << m.controller << "): marker " << Hex(m.first) << " " << Hex(m.second)
        << " at " << p.markerOffset;
    if (p.part == 4) {
        out << "; the upgrade only starts this part\n";
        return;
    }
    out << ", data at " << p.dataOffset << ", " << p.dataLength << " bytes, " << p.SentBlocks() << " blocks sent";
    if (p.SentBlocks() != p.Blocks()) out << " (" << p.Blocks() - p.SentBlocks() << " skipped at 64 KiB boundaries)";
    if (p.part == 3) out << "; the upgrade sends its blocks but does not complete it";
    out << "\n";
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return Usage(err, "info needs exactly one file");
    FileBytes file = ReadWholeFile(args[1]);
    if (!file.error.empty()) return Failed(err, file.error);
    out << args[1] << ": " << file.bytes.size() << " bytes, key " << Hex(ScrambleKey(file.bytes.size())) << "\n";
    auto image = std::make_unique<FirmwareImage>();
    switch (image->Load(file.bytes)) {
        case LoadResult::Loaded: break;
        case LoadResult::TooShort:
            return Failed(err, "under " + std::to_string(kShortestImage) +
                                   " bytes, too short to hold a part: the upgrade refuses it");
        default:
            return Failed(err, "over the limit of " + std::to_string(kImageCapacity) + " bytes: the upgrade refuses it");
    }
    const UpgradePlan plan = PlanUpgrade(*image);
    for (const PlannedPart& p : plan.parts) {
        PrintPart(out, p);
        // Part 1's data begin at image byte 2.
        const std::span<const std::uint8_t> data = image->Bytes().subspan(2);
        if (p.part == 1 && FirstSkippedDataByte(data) < data.size())
            out << "warning: part 1 data " << GapText(FirstSkippedDataByte(data)) << ": they never reach the device\n";
    }
    if (const std::uint64_t main = MainMarkerBehind(*image); main != 0)
        out << "note: the main section's marker A5 5A at " << main
            << " lies behind the section at 0: if a main section begins there, the sections are out of order "
               "(main, slave 1, IR 2, panel 3) and the upgrade sends it as the data of the part before it\n";
    if (std::string problem = UpgradeProblem(*image, plan); !problem.empty()) {
        out << problem << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int RunFwpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err, "no command");
    if (std::find_if(args.begin(), args.end(), [](const std::string& word) { return cli::IsHelp(word); }) !=
        args.end()) {
        out << cli::HelpText(Help());
        return kExitOk;
    }
    if (cli::IsVersion(args[0])) {
        out << cli::VersionText(kProgram);
        return kExitOk;
    }
    if (args[0] == "pack") return Pack(args, out, err);
    if (args[0] == "info") return Info(args, out, err);
    return Usage(err, (args[0].starts_with("-") ? "unknown option " : "unknown command ") + args[0]);
}

}  // namespace mc::fwpack
