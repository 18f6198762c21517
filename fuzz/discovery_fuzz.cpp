// The device search fed any datagrams after its request: whatever arrives, the "Matrix  IP"
// list and the device table stay in step, hold only well-formed addresses, and the
// collection never holds more than its buffer.

#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/app_state.h"
#include "general/device_search.h"
#include "link/messages.h"
#include "testing/virtual_event_loop.h"
#include "platform/window.h"
#include "scripted_network.h"

namespace {

using namespace mc;

constexpr int kIpList = 1016;
constexpr int kReceivedLog = 1044;

// The page side of the search: the list, the log, and the read notifications.
class SearchPage : public Window {
public:
    explicit SearchPage(EventLoop& loop) : Window(loop) {
        DialogTemplate t;
        t.controls = {{kIpList, ControlKind::DropList, "", {}, 0},
                      {kReceivedLog, ControlKind::Edit, "", {}, CtlMultiline}};
        Create(t);
    }
    CDeviceSearch* search = nullptr;

protected:
    void OnMessage(MessageId msg, WPARAM, LPARAM lParam) override {
        if (msg == WM_DISCOVERY_READ && search) search->OnDiscoveryRead(lParam);
    }
};

bool IsMacText(const std::string& mac) {
    if (mac.size() != 12) return false;
    for (char c : mac)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::islower(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void CheckDecoded(std::span<const std::uint8_t> datagram) {
    const DiscoveryReply reply = DecodeDiscoveryReply(datagram);
    const bool marked = datagram.size() >= 20 && datagram[18] == 0x77 && datagram[19] == 0x88;
    FUZZ_CHECK(reply.recognised == marked);
    if (!marked) return;
    std::uint32_t ip = 0;
    FUZZ_CHECK(IsMacText(reply.mac) && ParseIpv4(reply.ip, ip));
}

void CheckFound(const SearchPage& page, const AppState& state, const CDeviceSearch& search) {
    FUZZ_CHECK(search.Collected() < 50);
    const int listed = page.ListCount(kIpList);
    FUZZ_CHECK(listed % 256 == state.deviceTable.count);
    for (int i = 0; i < listed && i < 256; ++i) {
        std::uint32_t ip = 0;
        FUZZ_CHECK(ParseIpv4(page.Item(kIpList).items[static_cast<std::size_t>(i)], ip));
        FUZZ_CHECK(IsMacText(state.deviceTable.macs[static_cast<std::size_t>(i)]));
    }
    if (listed > 0) FUZZ_CHECK(state.deviceMac == state.deviceTable.macs[0]);
}

}  // namespace

// Script: a byte 0 searches again; 1..254 is the length of the datagram that follows;
// FF is followed by a two-byte length, for datagrams past the 1024-byte buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualEventLoop loop;
    fuzz::ScriptedNetwork network(loop);
    AppState state;
    SearchPage page(loop);
    SearchPage mainWindow(loop);
    CDeviceSearch search(state, network, page, {kIpList, kReceivedLog}, mainWindow.Handle(),
                         {[&state] { state.tcpConnected = 0; }, [](const std::string&) {}});
    page.search = &search;

    search.Search();
    fuzz::FuzzInput input(data, size);
    while (!input.Empty()) {
        const std::uint8_t op = input.Byte();
        if (op == 0) {
            search.Search();
        } else {
            std::size_t length = op;
            if (op == 0xFF) {
                const std::size_t high = input.Byte();
                length = high << 8 | input.Byte();
            }
            const std::span<const std::uint8_t> datagram = input.Bytes(length);
            CheckDecoded(datagram);
            FUZZ_CHECK(network.udp != nullptr);
            network.udp->Deliver(datagram);
        }
        loop.RunUntilIdle();
        CheckFound(page, state, search);
    }
    return 0;
}
