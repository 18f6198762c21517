// The network configuration dialog's input: any text typed into any field (kept as the
// typing filter keeps it), the address choice, "OK" and whatever datagrams come back. "OK"
// either refuses the fields with a notice and sends nothing, or takes exactly what the
// fields say into a request the device can read, addressed to the chosen device. After a
// quiet spell no notice is open and no modal loop stuck. The network is the script's: no
// datagram leaves the process.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "general/net_config_dlg.h"
#include "link/netconfig_request.h"
#include "scripted_network.h"
#include "support/page_harness.h"

namespace {

using namespace mc;
using D = CNetConfigDlg;

constexpr std::int64_t kQuietMs = 10'000;
constexpr MacBytes kDeviceMac{0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x01};

std::optional<int> Octet(const std::string& text) {
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const int value = std::stoi(text);
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> HexPair(const std::string& text) {
    if (text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1])))
        return std::nullopt;
    return std::stoi(text, nullptr, 16);
}

class DialogRig : public test::PageHarness<D, fuzz::ScriptedNetwork> {
public:
    DialogRig() {
        loop.SetTrace(nullptr);  // no check reads it, and it would keep a copy of every byte
        state.deviceIp = "192.168.1.20";
        state.deviceMac = "0012ABCDEF01";
        page = std::make_unique<D>(ctx);
        page->Open();
    }

    // The script, one op byte (taken modulo 6) at a time:
    //   0-1 e n text  edit e of the ten gets the next n % 8 bytes typed into it
    //   2 s           automatic (s even) or fixed address
    //   3             "OK"
    //   4 n bytes     a datagram of the next n bytes arrives on the configuration port
    //   5 t           everything after happens 20 * (1 + t) ms later
    void Run(fuzz::FuzzInput& input) {
        std::int64_t at = loop.NowMs();
        while (!input.Empty()) {
            switch (input.Byte() % 6) {
                case 0:
                case 1: {
                    const int id = Edit(input.Byte());
                    const auto typed = input.Bytes(input.Byte() % 8);
                    const std::string text(typed.begin(), typed.end());
                    AtOperatorReach(at, [this, id, text] { page->SetItemText(id, D::TypedText(id, text)); });
                    break;
                }
                case 2: {
                    const int radio = input.Byte() % 2 == 0 ? D::kAutoIpRadio : D::kStaticIpRadio;
                    AtOperatorReach(at, [this, radio] { page->Click(radio); });
                    break;
                }
                case 3:
                    AtOperatorReach(at, [this] { PressOk(); });
                    break;
                case 4: {
                    const auto bytes = input.Bytes(input.Byte());
                    At(at, [this, datagram = std::vector<std::uint8_t>(bytes.begin(), bytes.end())] {
                        if (network.udp) network.udp->Deliver(datagram);
                        FUZZ_CHECK(page->Collected() < kNetConfigSize);
                    });
                    break;
                }
                default:
                    at += 20 * (1 + input.Byte());
                    break;
            }
        }
        loop.RunFor(at - loop.NowMs() + kQuietMs);
        FUZZ_CHECK(loop.StuckModals() == 0 && !state.noticeShown);
    }

private:
    static int Edit(std::uint8_t choice) {
        const int n = choice % 10;
        return n < 4 ? D::kIpEdits[static_cast<std::size_t>(n)] : D::kMacEdits[static_cast<std::size_t>(n - 4)];
    }

    // What the fields say decides between a refusal and a request holding exactly that.
    void PressOk() {
        const bool autoIp = page->IsChecked(D::kAutoIpRadio);
        bool valid = true;
        Ipv4Bytes ip{};
        MacBytes mac{};
        for (std::size_t i = 0; i < ip.size() && !autoIp; ++i) {
            const std::optional<int> octet = Octet(page->ItemText(D::kIpEdits[i]));
            valid = valid && octet;
            ip[i] = static_cast<std::uint8_t>(octet.value_or(0));
        }
        for (std::size_t i = 0; i < mac.size(); ++i) {
            const std::optional<int> pair = HexPair(page->ItemText(D::kMacEdits[i]));
            valid = valid && pair;
            mac[i] = static_cast<std::uint8_t>(pair.value_or(0));
        }
        page->Click(D::kOk);
        if (!valid) {
            FUZZ_CHECK(page->IsVisible());
            return;
        }
        FUZZ_CHECK(!page->IsVisible() && network.udp);
        const std::optional<NetConfigRequestFields> sent = ReadNetConfigRequest(page->Request());
        FUZZ_CHECK(sent && sent->target == kDeviceMac && sent->autoIp == autoIp && sent->newMac == mac);
        if (!autoIp) FUZZ_CHECK(sent->ip == ip);
        page->Open();  // "Config..." again, with the fields refilled
    }

    void At(std::int64_t atMs, std::function<void()> action) { loop.Schedule(atMs, std::move(action)); }
    void AtOperatorReach(std::int64_t atMs, std::function<void()> action) {
        At(atMs, [this, action = std::move(action)] {
            if (!state.noticeShown && page->IsVisible()) action();
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    DialogRig rig;
    rig.Run(input);
    return 0;
}
