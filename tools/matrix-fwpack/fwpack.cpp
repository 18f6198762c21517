#include "fwpack.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/command_line.h"
#include "firmware/firmware_image.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"
#include "firmware/upgrade_problem.h"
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
                        "bytes, as the FW Upgrade page reads no more. A file the upgrade could not carry "
                        "whole (a part of one block, sections out of order, a last block the upgrade skips, "
                        "part 1 data other than 0xFF in bytes 61696..65535 of a 64 KiB, which the upgrade "
                        "never sends) is not written: the FW Upgrade page and matrix-ctl refuse such a file "
                        "when it is opened."},
               {"info", "prints a firmware file's length, its key, and the parts the upgrade will find in "
                        "it, with their offsets, sizes and the blocks sent, why the upgrade would refuse it, "
                        "and a note for a main marker behind another section."}},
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
    auto image = std::make_unique<FirmwareImage>();
    image->Load(merged);
    if (std::string problem = UpgradeProblem(*image); !problem.empty())
        return Failed(err, "nothing written: " + problem);
    if (std::string failure = WriteWholeFile(*output, merged); !failure.empty()) return Failed(err, failure);
    out << *output << ": " << merged.size() << " bytes, key " << ByteText(ScrambleKey(merged.size())) << "\n";
    return kExitOk;
}

void PrintPart(std::ostream& out, const PlannedPart& p) {
    const SectionMarker& m = MarkerOfPart(p.part);
    out << "part " << p.part << " (" << m.controller << "): marker " << ByteText(m.first) << " " << ByteText(m.second)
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
    out << args[1] << ": " << file.bytes.size() << " bytes, key " << ByteText(ScrambleKey(file.bytes.size())) << "\n";
    auto image = std::make_unique<FirmwareImage>();
    switch (image->Load(file.bytes)) {
        case LoadResult::Loaded: break;
        case LoadResult::TooShort:
            return Failed(err, "under " + std::to_string(kShortestImage) +
                                   " bytes, too short to hold a part: the upgrade refuses it");
        default:
            return Failed(err, "over the limit of " + std::to_string(kImageCapacity) + " bytes: the upgrade refuses it");
    }
    for (const PlannedPart& p : PlanUpgrade(*image).parts) PrintPart(out, p);
    if (const std::uint64_t main = MainMarkerBehind(*image); main != 0)
        out << "note: the main section's marker A5 5A at " << main
            << " lies behind the section at 0: if a main section begins there, the sections are out of order "
               "(main, slave 1, IR 2, panel 3) and the upgrade sends it as the data of the part before it\n";
    if (std::string problem = UpgradeProblem(*image); !problem.empty()) {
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
