#pragma once
// The General page on the virtual clock, driven by a fuzz script that becomes a timeline:
// bytes from the device, well-formed replies, operator clicks and pauses. Bytes arrive at
// their time even while a notice or wait box is open, as a reader thread delivers them;
// clicks are dropped while a box is open, since the operator cannot reach the page then.
// After the script a quiet spell lets every exchange finish (it ends early once the page is
// settled), and the page must then show no box and have left no modal loop stuck.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "general/general_ids.h"
#include "link/command_frame.h"
#include "scripted_network.h"
#include "settled.h"
#include "sim/sim_serial.h"
#include "support/general_page_harness.h"

namespace mc::fuzz {

// The simulated COM ports, with a view of the page's channel: bytes from outside can reach
// the page only while its reader runs. The device's replies are read whole: the script's own
// bytes bring every split of a frame, and a timer event per byte of every reply would cost
// most of each run.
class WatchedSerialPorts : public SerialPorts {
public:
    explicit WatchedSerialPorts(EventLoop& loop) : ports_(loop) { ports_.ReadWholeReplies(true); }

    void Attach(int comPort, sim::MatrixDevice& device) { ports_.Attach(comPort, device); }
    void Unplug(int comPort) { ports_.Unplug(comPort); }

    std::unique_ptr<SerialChannel> CreateChannel() override {
        std::unique_ptr<SerialChannel> channel = ports_.CreateChannel();
        last_ = channel.get();
        return channel;
    }
    bool PortPresent(int comPort) const override { return ports_.PortPresent(comPort); }
    // The newest channel's reader runs; channels live as long as their page.
    bool ReaderRunning() const { return last_ && last_->ReaderAlive(); }

private:
    sim::SimSerialPorts ports_;
    SerialChannel* last_ = nullptr;
};

// The target opens the page with the harness's ConnectSerial or ChooseTcp, then runs its
// script.
class GeneralPageRig : public test::GeneralPageHarness<ScriptedNetwork, WatchedSerialPorts> {
public:
    static constexpr std::int64_t kQuietMs = 60'000;

    GeneralPageRig() { loop.SetTrace(nullptr); }  // no check reads it, and it would keep a copy of every byte

    // What the target does with bytes from the device, and with the link-event op.
    struct Link {
        std::function<void(GeneralPageRig&, std::span<const std::uint8_t>)> deliver;
        std::function<void(GeneralPageRig&)> event;
        int connectButton;
    };

    // The script, one op byte (taken modulo 8) at a time:
    //   0-2 n bytes   the next 1 + n % 32 bytes arrive from the device
    //   3 k a b c     a well-formed reply: key k of the decoders' table, bytes 4-6 a b c
    //   4 k           a click: Status, Beep, IR, Factory reset, Clear, Connect (k % 6)
    //   5             the target's link event
    //   6-7 t         everything after happens 20 * (1 + t) ms later (within the span)
    void Run(const Link& link, FuzzInput& input) {
        const std::int64_t start = loop.NowMs();
        std::int64_t at = start;
        while (!input.Empty()) {
            switch (input.Byte() % 8) {
                case 0:
                case 1:
                case 2: {
                    const std::span<const std::uint8_t> run = input.Bytes(1 + input.Byte() % 32);
                    At(at,
                       [this, &link, bytes = std::vector<std::uint8_t>(run.begin(), run.end())] {
                           link.deliver(*this, bytes);
                       });
                    break;
                }
                case 3: {
                    const CommandFrame reply = Reply(input);
                    At(at, [this, &link, reply] { link.deliver(*this, reply); });
                    break;
                }
                case 4: {
                    const int id = Button(input.Byte(), link.connectButton);
                    At(at, [this, id] {
                        if (!state.noticeShown && !state.waitShown) page->Click(id);
                    });
                    break;
                }
                case 5:
                    At(at, [this, &link] { link.event(*this); });
                    break;
                default:
                    at = LaterInScript(at, start, input.Byte());
                    break;
            }
        }
        loop.RunFor(at - loop.NowMs());
        loop.RunUntil([this] { return !state.noticeShown && !state.waitShown && NoTimerArmed(loop, *page, {general::kPortListTimer}); },
                      kQuietMs);
        FUZZ_CHECK(loop.StuckModals() == 0 && !state.noticeShown && !state.waitShown);
    }

private:
    void At(std::int64_t atMs, std::function<void()> action) {
        loop.Schedule(atMs, std::move(action));
    }

    // A reply the page decodes, with a right checksum, so that mutated scripts reach the
    // decoders' branches and not only the assembly.
    static CommandFrame Reply(FuzzInput& input) {
        static constexpr std::uint8_t kKeys[][2] = {
            {0x01, 0x01}, {0x01, 0x02}, {0x01, 0x03}, {0x01, 0x04}, {0x01, 0x05},
            {0x01, 0x0A}, {0x01, 0x0B}, {0x05, 0x01}, {0x06, 0x01}, {0x02, 0x03},
            {0x03, 0x08}, {0x03, 0x01}, {0x88, 0x88},
        };
        const auto& key = kKeys[input.Byte() % std::size(kKeys)];
        const std::uint8_t p1 = input.Byte();
        const std::uint8_t p2 = input.Byte();
        const std::uint8_t p3 = input.Byte();
        return BuildFrame({key[0], key[1]}, {.p1 = p1, .p2 = p2, .p3 = p3});
    }

    static int Button(std::uint8_t choice, int connectButton) {
        const int buttons[] = {general::kStatus,       general::kBeepCheck,   general::kIrCheck,
                               general::kFactoryReset, general::kStatusClear, connectButton};
        return buttons[choice % std::size(buttons)];
    }
};

}  // namespace mc::fuzz
