// The FW Upgrade page on either link: whatever the device's bytes bring, in whatever pieces,
// with well-formed replies of every row of the decoder, files opened, Upgrade and Clear
// pressed, and page changes while no upgrade runs. After a quiet spell (ended early once
// the page is settled) no box may be open, no modal loop stuck, and no upgrade may be left
// running: every ending ends it.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/merged_image.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/app_state.h"
#include "testing/scripted_dialogs.h"
#include "device_page_rig.h"
#include "scripted_network.h"
#include "settled.h"

namespace {

using namespace mc;
using namespace mc::firmware;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kQuietMs = 120'000;

Bytes Filled(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// The files the chooser can pick: part 1 alone, part 2 with part 3, part 4 alone, and a
// file that is no image. Written once per run of the target.
const std::array<std::string, 4>& ImageFiles() {
    static const std::array<std::string, 4> paths = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("fw-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::array<Bytes, 4> files{
            MergedImage({{Filled(600, 1), {}, {}, {}}}),
            MergedImage({{{}, Filled(300, 2), Filled(20, 3), {}}}),
            MergedImage({{{}, {}, {}, Filled(40, 4)}}),
            Filled(50, 5),
        };
        std::array<std::string, 4> out;
        for (std::size_t i = 0; i < files.size(); ++i) {
            out[i] = (dir / ("image" + std::to_string(i) + (i == 3 ? ".BIN" : ".fw"))).string();
            std::ofstream(out[i], std::ios::binary)
                .write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
        }
        return out;
    }();
    return paths;
}

class FirmwarePageRig : public fuzz::DevicePageRig<CFirmwarePage> {
public:
    ScriptedDialogs dialogs{loop};

    // The first script byte picks the link; the page is shown on it as the main window does.
    explicit FirmwarePageRig(bool tcp) : DevicePageRig(tcp) {
        ctx.systemDialogs = &dialogs;
        device.State().rebootSilentFrames = 0;
        OpenPage();
        ShowAgain();
    }

    // The script, one op byte (taken modulo 8) at a time:
    //   0-2 n bytes   the next 1 + n % 32 bytes arrive from the device
    //   3 r a b c d   a well-formed reply of decoder row r, its bytes chosen by a b c d
    //   4 c           Open (with file c % 4), Upgrade or Clear
    //   5             the page is shown again, unless an upgrade runs
    //   6-7 t         everything after happens 20 * (1 + t) ms later (within the span)
    void Run(fuzz::FuzzInput& input) {
        const std::int64_t start = loop.NowMs();
        std::int64_t at = start;
        while (!input.Empty()) {
            switch (input.Byte() % 8) {
                case 0:
                case 1:
                case 2: {
                    DeliverRunAt(at, input);
                    break;
                }
                case 3: {
                    DeliverAt(at, Reply(input));
                    break;
                }
                case 4: {
                    const std::uint8_t c = input.Byte();
                    At(at, [this, c] {
                        if (!state.noticeShown) Press(c);
                    });
                    break;
                }
                case 5:
                    At(at, [this] {
                        if (!state.noticeShown && !page->BlocksPageChange()) ShowAgain();
                    });
                    break;
                default:
                    at = fuzz::LaterInScript(at, start, input.Byte());
                    break;
            }
        }
        loop.RunFor(at - loop.NowMs());
        loop.RunUntil([this] { return !state.noticeShown && fuzz::NoTimerArmed(loop, *page); }, kQuietMs);
        FUZZ_CHECK(loop.StuckModals() == 0 && !state.noticeShown);
        FUZZ_CHECK(page->upgradeRunning == 0);
    }

private:
    void Press(std::uint8_t c) {
        switch (c % 3) {
            case 0:
                dialogs.AnswerWithFile(ImageFiles()[(c / 3) % 4]);
                page->Click(kOpenButton);
                break;
            case 1: page->Click(kUpgradeButton); break;
            default: page->Click(kMessagesClear); break;
        }
    }


    // Replies near the decoder's rows: the key of a row, and byte values its tests look at.
    static CommandFrame Reply(fuzz::FuzzInput& input) {
        using namespace command;
        static constexpr CommandKey kKeys[] = {kDeviceType,    kMatrixSize,    kVersion,       kIdentification,
                                               kFirmwarePart1, kFirmwarePart2, kFirmwarePart3, kStandbyReport};
        static constexpr std::uint8_t kP1[] = {0x00, 0xAA, 0x44, 0xFE, 0x01, 0x02};
        static constexpr std::uint8_t kP3[] = {0x00, 0xFE};
        static constexpr std::uint8_t kP6[] = {0x40, 0xB0, 0x00};
        const CommandKey key = kKeys[input.Byte() % std::size(kKeys)];
        const std::uint8_t p1 = kP1[input.Byte() % std::size(kP1)];
        const std::uint8_t shape = input.Byte();
        const std::uint8_t p3 = kP3[shape % 2];
        const std::uint8_t p4 = (shape >> 1) % 2, p5 = (shape >> 2) % 2;
        const std::uint8_t p6 = kP6[(shape >> 3) % 3];
        const std::uint8_t p7 = input.Byte();
        return BuildFrame(key, {.p1 = p1, .p3 = p3, .p4 = p4, .p5 = p5, .p6 = p6, .p7 = p7});
    }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    FirmwarePageRig rig(input.Byte() % 2 == 1);
    rig.Run(input);
    return 0;
}
