#pragma once
// Any page on the virtual clock with the simulated switcher behind its links: the loop and
// its trace, the shared state, the device, the network and COM ports, the dialog boxes and
// the context every window is built with. Tests and fuzz targets open the page, feed it and
// read what happened from the trace. The links default to the simulated LAN and serial
// ports; a fuzz target hands in its own.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "testing/trace.h"
#include "testing/virtual_event_loop.h"
#include "sim/matrix_device.h"
#include "sim/sim_network.h"
#include "sim/sim_serial.h"
#include "support/hex_text.h"

namespace mc::test {

// A frame the program sent: when, and its command ("01 04 01 00 00").
struct Sent {
    std::int64_t timeMs;
    std::string command;
};

template <class PageType, class NetworkType = sim::SimNetwork, class PortsType = sim::SimSerialPorts>
class PageHarness {
public:
    VirtualEventLoop loop;
    Trace trace{loop};
    AppState state;
    sim::MatrixDevice device;
    NetworkType network{loop};
    PortsType ports{loop};
    DialogBoxes boxes{loop, state};
    AppContext ctx{loop, state, network, ports, boxes};
    std::unique_ptr<PageType> page;  // last, so it goes before what it uses

    PageHarness() {
        loop.SetTrace(&trace);
        // The device is on the LAN wherever the network is the simulated one.
        if constexpr (requires { network.AddDevice(device); }) network.AddDevice(device);
    }

    // Creates the page from its own template and shows it, as the main window does.
    PageType& OpenPage() {
        page = std::make_unique<PageType>(ctx);
        page->Create(page->PageTemplate());
        page->Show();
        return *page;
    }

    // Bytes arriving on the page's serial line from COM `portNumber`, one at a time.
    void ReceiveSerial(int portNumber, std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) page->Deliver(WM_SERIAL_RXCHAR, b, portNumber);
    }

    // --- the trace ----------------------------------------------------------------------------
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
    // The WM_PAGE_BUSY values posted to the main window, in order.
    std::vector<std::int64_t> BusyValues() const {
        std::vector<std::int64_t> out;
        for (const TraceEvent& e : trace.Of(TraceKind::PageBusy)) out.push_back(e.value);
        return out;
    }
};

}  // namespace mc::test
