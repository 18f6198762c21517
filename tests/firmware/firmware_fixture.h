#pragma once
// The FW Upgrade page on the virtual clock in the page harness, with the simulated switcher
// on COM3 and on the simulated LAN, a scripted file chooser and message box, and firmware
// files written to a folder of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/merged_image.h"
#include "link/app_state.h"
#include "platform/scripted_dialogs.h"
#include "support/page_harness.h"

namespace mc::test {

using namespace mc::firmware;
using Bytes = std::vector<std::uint8_t>;

inline constexpr int kDeviceCom = 3;
inline constexpr const char* kDeviceIp = "192.168.0.100";

inline Bytes FrameBytes(const CommandFrame& frame) { return {frame.begin(), frame.end()}; }

// Image bytes that show their own offset.
inline Bytes Counting(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 256);
    return b;
}

// A socket that hands the page the bytes a test queued, all in one read: what the LAN of
// the simulated switcher never does.
class OneReadSocket : public TcpSocket {
public:
    static constexpr SocketHandle kHandle = 78;
    Bytes pending;

    SocketHandle Handle() const override { return kHandle; }
    bool AsyncSelect(Window&, MessageId, int) override { return true; }
    void Connect(const std::string&, std::uint16_t) override {}
    int Send(std::span<const std::uint8_t> bytes) override { return static_cast<int>(bytes.size()); }
    int Receive(std::span<std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), pending.size());
        std::copy_n(pending.begin(), n, bytes.begin());
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
        return n == 0 ? -1 : static_cast<int>(n);
    }
    void Close() override {}
};

class FirmwarePageTest : public ::testing::Test, public PageHarness<CFirmwarePage> {
protected:
    ScriptedDialogs dialogs{loop};

    FirmwarePageTest() {
        ctx.systemDialogs = &dialogs;
        dir_ = std::filesystem::temp_directory_path() /
               ("fw-page-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    ~FirmwarePageTest() override {
        EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump();
        std::filesystem::remove_all(dir_);
    }

    // The General page has opened COM3; the page is shown and has read the device's identity.
    CFirmwarePage& ShowOnSerial() {
        state.linkMode = LinkMode::Serial;
        ports.Attach(kDeviceCom, device);
        state.comPort = kDeviceCom;
        state.comOpen = 1;
        return ShowPage();
    }
    // The General page has connected over TCP; the page is shown and has read the identity.
    CFirmwarePage& ShowOnTcp() {
        state.linkMode = LinkMode::Tcp;
        state.deviceIp = kDeviceIp;
        state.tcpLinkUp = 1;
        return ShowPage();
    }
    // As the main window does it: the flags, the page shown, its TCP connect, and 150 ms later
    // its resume-link.
    CFirmwarePage& ShowPage() {
        if (!page) OpenPage();
        page->PageChangeStarted();
        page->PrepareShow();
        page->Show();
        if (state.TcpMode()) page->ConnectTcp();
        loop.RunFor(150);
        page->ResumeLink();
        loop.RunFor(500);
        return *page;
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
        page->Click(kOpenButton);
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

    // One read of `bytes` on the page's socket, which is a OneReadSocket from here on.
    void TcpRead(const Bytes& bytes) {
        auto socket = std::make_unique<OneReadSocket>();
        socket->pending = bytes;
        state.tcpSocket = std::move(socket);
        page->DispatchMessage(WM_SOCKET_FIRMWARE, OneReadSocket::kHandle, MakeLParam(FD_READ, 0));
    }
    // One reply on the page's serial line, byte by byte.
    void SerialReply(const CommandFrame& frame) { ReceiveSerial(kDeviceCom, frame); }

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
