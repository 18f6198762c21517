#pragma once
// A device page in the page harness on the scripted LAN, on the link the script's first byte
// chose, shown as the main window shows it. The page targets build their scripts on it:
// bytes from the device on that link, and actions at chosen times.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "app/page_show.h"
#include "fuzz_input.h"
#include "link/app_state.h"
#include "link/command_frame.h"
#include "scripted_network.h"
#include "support/device_page_harness.h"
#include "support/page_harness.h"

namespace mc::fuzz {

template <class PageType>
class DevicePageRig : public test::PageHarness<PageType, ScriptedNetwork> {
protected:
    using Harness = test::PageHarness<PageType, ScriptedNetwork>;

    explicit DevicePageRig(bool tcp) : tcp_(tcp) {
        this->loop.SetTrace(nullptr);  // no check reads it, and it would keep a copy of every byte
        AppState& state = this->state;
        if (tcp) {
            state.linkMode = LinkMode::Tcp;
            state.tcpLinkUp = 1;
            state.deviceIp = test::kDeviceIp;
        } else {
            this->ports.ReadWholeReplies(true);  // as WatchedSerialPorts does, and for the same reason
            this->ports.Attach(test::kDeviceCom, this->device);
            state.comPort = test::kDeviceCom;
            state.comOpen = 1;
        }
    }

    // The page change, the page's TCP connect, and 150 ms later its resume-link.
    void ShowAgain() {
        ShowPageSteps(*this->page, this->state);
        At(this->loop.NowMs() + kResumeDelayMs, [this] { this->page->ResumeLink(); });
    }

    void Deliver(std::span<const std::uint8_t> bytes) {
        if (!tcp_) return this->ReceiveSerial(test::kDeviceCom, bytes);
        if (this->network.tcp) this->network.tcp->Deliver(bytes);
    }

    void At(std::int64_t atMs, std::function<void()> action) { this->loop.Schedule(atMs, std::move(action)); }

    // The script steps every page target has: the next 1 + n % 32 bytes of the script, or a
    // whole frame, arrive from the device at `atMs`.
    void DeliverRunAt(std::int64_t atMs, FuzzInput& input) {
        const std::span<const std::uint8_t> run = input.Bytes(1 + input.Byte() % 32);
        At(atMs, [this, bytes = std::vector<std::uint8_t>(run.begin(), run.end())] { Deliver(bytes); });
    }
    void DeliverAt(std::int64_t atMs, const CommandFrame& frame) {
        At(atMs, [this, frame] { Deliver(frame); });
    }

    bool tcp_;
};

}  // namespace mc::fuzz
