#pragma once
// The General page on the virtual clock, with a simulated switcher reachable over a
// simulated COM port and a simulated LAN. Tests read what happened from the trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/trace.h"
#include "platform/virtual_event_loop.h"
#include "sim/matrix_device.h"
#include "sim/sim_network.h"
#include "sim/sim_serial.h"

namespace mc::test {

using namespace mc::general;

inline constexpr int kDevicePortNumber = 3;
inline constexpr const char* kDeviceAddress = "192.168.0.100";

// "01 04 01 00 00": bytes 2..6 of a frame, as the behaviour names commands and replies.
inline std::string CommandText(std::span<const std::uint8_t> frame) {
    std::string out;
    char hex[4];
    for (std::size_t i = 2; i <= 6 && i < frame.size(); ++i) {
        std::snprintf(hex, sizeof hex, i == 2 ? "%02X" : " %02X", frame[i]);
        out += hex;
    }
    return out;
}

struct Sent {
    std::int64_t timeMs;
    std::string command;
};

class GeneralPageTest : public ::testing::Test {
protected:
    VirtualEventLoop loop;
    Trace trace{loop};
    AppState state;
    sim::MatrixDevice device;
    sim::SimNetwork network{loop};
    sim::SimSerialPorts ports{loop};
    DialogBoxes boxes{loop, state};
    AppContext ctx{loop, state, network, ports, boxes};
    std::unique_ptr<CGeneralPage> page;

    GeneralPageTest() {
        loop.SetTrace(&trace);
        network.AddDevice(device);
    }
    ~GeneralPageTest() override { EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump(); }

    CGeneralPage& OpenPage() {
        page = std::make_unique<CGeneralPage>(ctx);
        page->Create(page->PageTemplate());
        page->Show();
        return *page;
    }

    // The device on COM3, the page connected to it; the beep query's answer is in.
    CGeneralPage& ConnectSerial() {
        ports.Attach(kDevicePortNumber, device);
        OpenPage();
        page->Click(kSerialConnect);
        loop.RunFor(100);
        return *page;
    }

    // TCP mode with the device's address chosen, not yet connected.
    CGeneralPage& ChooseTcp(const std::string& address = kDeviceAddress) {
        OpenPage();
        page->Click(kTcpModeRadio);
        page->ListAdd(kIpList, address);
        page->SelectItem(kIpList, 0);
        return *page;
    }

    // One reply frame arriving on the page's serial line, byte by byte.
    void Receive(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) page->DispatchMessage(WM_SERIAL_RXCHAR, b, kDevicePortNumber);
    }

    std::vector<Sent> SentFrames() const {
        std::vector<Sent> out;
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice)) out.push_back({e.timeMs, CommandText(e.bytes)});
        return out;
    }
    std::vector<std::string> SentCommands() const {
        std::vector<std::string> out;
        for (const Sent& s : SentFrames()) out.push_back(s.command);
        return out;
    }
    std::vector<std::int64_t> SentTimes(const std::string& command) const {
        std::vector<std::int64_t> out;
        for (const Sent& s : SentFrames())
            if (s.command == command) out.push_back(s.timeMs);
        return out;
    }
    // Times of the trace events of `kind` (with `text`, when given).
    std::vector<std::int64_t> Times(TraceKind kind, const std::string& text = {}) const {
        std::vector<std::int64_t> out;
        for (const TraceEvent& e : trace.Of(kind))
            if (text.empty() || e.text == text) out.push_back(e.timeMs);
        return out;
    }
    std::vector<std::string> Notices() const {
        std::vector<std::string> out;
        for (const TraceEvent& e : trace.Of(TraceKind::NoticeOpened)) out.push_back(e.text);
        return out;
    }

    const std::string& Line(bool output, int port) const {
        return page->ItemText((output ? kFirstOutputLine : kFirstInputLine) + port - 1);
    }
};

}  // namespace mc::test
