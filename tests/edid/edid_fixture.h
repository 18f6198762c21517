#pragma once
// The EDID page on the virtual clock in the page harness, with the simulated switcher on
// COM3 and on the simulated LAN, shown the way the main window shows it, and a scripted
// file chooser. EDID files are made by the test in a folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "edid/edid_ids.h"
#include "edid/edid_page.h"
#include "testing/scripted_dialogs.h"
#include "support/device_page_harness.h"

namespace mc::test {

using namespace mc::edid;
using Bytes = std::vector<std::uint8_t>;


// A valid EDID 1.3: header, a manufacturer, a 1920x1080 60 Hz timing that byte 24 calls
// preferred, a monitor name, `extensions` in byte 126, and sums that make each block add
// up to 0.
inline Bytes MakeEdid(std::uint8_t extensions = 0, std::uint8_t fill = 0x11) {
    Bytes e(extensions == 1 ? 256 : 128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), e.begin());
    e[8] = 0x04, e[9] = 0x43;  // "ABC"
    e[10] = fill;
    e[18] = 1, e[19] = 3;
    e[24] = 0x02;  // the first detailed timing is the preferred one
    const std::uint8_t timing[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40,
                                     0x58, 0x2C, 0x45, 0x00, 0, 0, 0, 0, 0, 0x1E};
    std::copy(std::begin(timing), std::end(timing), e.begin() + 54);
    const std::uint8_t name[18] = {0, 0, 0, 0xFC, 0, 'T', 'E', 'S', 'T', ' ', 'T', 'V', 0x0A, ' ', ' ', ' ', ' ', ' '};
    std::copy(std::begin(name), std::end(name), e.begin() + 72);
    e[126] = extensions;
    auto seal = [&](std::size_t from) {
        std::uint8_t sum = 0;
        for (std::size_t i = from; i < from + 127; ++i) sum = static_cast<std::uint8_t>(sum + e[i]);
        e[from + 127] = static_cast<std::uint8_t>(-sum);
    };
    if (extensions == 1) {
        e[128] = 0x02, e[129] = 0x03, e[130] = fill;
        seal(128);
    }
    seal(0);
    return e;
}

class EdidPageTest : public ::testing::Test, public DevicePageHarness<CEdidPage, WM_SOCKET_EDID> {
protected:
    EdidPageTest() { ctx.systemDialogs = &dialogs; }
    ~EdidPageTest() override {
        EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump();
        std::filesystem::remove_all(dir_);
    }

    void Select(int listId, int index) { page->SelectItem(listId, index); }

    // Clicks `button` now (t0), runs the operation to its end.
    void Press(int button, std::int64_t runMs = 5000) {
        t0 = loop.NowMs();
        loop.Schedule(t0, [this, button] { page->Click(button); });
        loop.RunFor(runMs);
    }
    std::int64_t t0 = 0;

    // A file of the test's folder holding `bytes`; its path.
    std::string WriteFile(const std::string& name, const Bytes& bytes) {
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // "Open" with the chooser answering `path`.
    void OpenFile(const std::string& path) {
        dialogs.AnswerWithFile(path);
        page->Click(edid::kOpenButton);
    }

    // The bytes after the first frame of the given command that are not a frame: the packet.
    Bytes SentPacket() const {
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice))
            if (e.bytes.size() == kDownloadPacketSize) return e.bytes;
        return {};
    }

    ScriptedDialogs dialogs{loop};

private:
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("edid-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}  // namespace mc::test
