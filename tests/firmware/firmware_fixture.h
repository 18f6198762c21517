#pragma once
// The FW Upgrade page on the virtual clock in the page harness, with the simulated switcher
// on COM3 and on the simulated LAN, a scripted file chooser and message box, and firmware
// files written to a folder of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"
#include "link/app_state.h"
#include "testing/scripted_dialogs.h"
#include "support/device_page_harness.h"
#include "support/test_files.h"

namespace mc::test {

using namespace mc::firmware;
using Bytes = std::vector<std::uint8_t>;


inline Bytes FrameBytes(const CommandFrame& frame) { return {frame.begin(), frame.end()}; }

// Image bytes that show their own offset.
inline Bytes Counting(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 256);
    return b;
}

// Counting bytes for part 1, with the padding 0xFF in the blocks each 64 KiB bank skips: the
// page refuses a file with data there.
inline Bytes CountingPart1(std::size_t n, std::uint8_t seed = 0) {
    Bytes b = Counting(n, seed);
    for (std::size_t i = 0; i < n; ++i)
        if (firmware::SkippedAtBoundary(firmware::LastBlock(i))) b[i] = 0xFF;
    return b;
}

class FirmwarePageTest : public ::testing::Test, public DevicePageHarness<CFirmwarePage, WM_SOCKET_FIRMWARE> {
protected:
    ScriptedDialogs dialogs{loop};

    FirmwarePageTest() {
        // The identity queries of a shown page take longer than the other pages' first step.
        settleMs = 500;
        ctx.systemDialogs = &dialogs;
        dir_ = std::filesystem::temp_directory_path() /
               ("fw-page-" + std::to_string(TestProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    ~FirmwarePageTest() override {
        EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump();
        std::filesystem::remove_all(dir_);
    }

    // A file named `name` with `fileBytes`, chosen in the open dialog.
    std::string WriteFile(const std::string& name, const Bytes& fileBytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(fileBytes.data()),
                                                    static_cast<std::streamsize>(fileBytes.size()));
        return path;
    }
    void Open(const std::string& path) {
        dialogs.AnswerWithFile(path);
        page->Click(firmware::kOpenButton);
    }
    // A firmware file of these controller images, opened on the page.
    void OpenImage(const ControllerImages& images, const std::string& name = "image.fw") {
        Open(WriteFile(name, MergedImage(images)));
    }
    // A file whose plain layout is `plain` (markers and all), opened on the page.
    void OpenPlain(const Bytes& plain, const std::string& name = "image.fw") {
        Bytes file = plain;
        UnscrambleImage(file, file.size());
        Open(WriteFile(name, file));
    }

    void Upgrade() {
        trace.Clear();
        page->Click(kUpgradeButton);
    }
    std::string Messages() const { return page->ItemText(kMessages); }

    // Frames the page sent (raw blocks left out), as "20 01 AA 00 00".
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice))
            if (e.bytes.size() == kFrameSize) out.push_back(CommandText(e.bytes));
        return out;
    }
    std::vector<TraceEvent> SentFrames(std::size_t size = kFrameSize) const {
        std::vector<TraceEvent> out;
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice))
            if (e.bytes.size() == size) out.push_back(e);
        return out;
    }
    std::vector<TraceEvent> SentBlocks() const { return SentFrames(CFirmwarePage::kDataBlockSize); }

private:
    std::filesystem::path dir_;
};

}  // namespace mc::test
