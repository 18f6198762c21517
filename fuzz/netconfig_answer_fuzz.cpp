// The network configuration dialog fed any datagrams after its request: the collection never
// holds a whole answer's worth between reads, a confirmation is reported at most once per
// datagram, and the device's own answer is always taken for one.

#include <cstdint>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "testing/virtual_event_loop.h"
#include "platform/window.h"
#include "scripted_network.h"

namespace {

using namespace mc;

class NoSerialPorts : public SerialPorts {
public:
    std::unique_ptr<SerialChannel> CreateChannel() override { return nullptr; }
};

class ConfirmationCounter : public Window {
public:
    using Window::Window;
    int confirmed = 0;

protected:
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM) override {
        if (msg == WM_NETCONFIG_NOTIFY && wParam == 1) ++confirmed;
    }
};

}  // namespace

// Script: a byte 0 delivers the device's answer to the request; 1..254 is the length of the
// datagram that follows; FF is followed by a two-byte length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualEventLoop loop;
    fuzz::ScriptedNetwork network(loop);
    NoSerialPorts ports;
    AppState state;
    DialogBoxes boxes(loop, state);
    AppContext ctx{loop, state, network, ports, boxes};
    ConfirmationCounter mainWindow(loop);
    ctx.mainWindow = mainWindow.Handle();
    state.deviceIp = "10.0.0.5";
    state.deviceMac = "0012ABCDEF01";

    CNetConfigDlg dialog(ctx);
    dialog.Open();
    dialog.Click(CNetConfigDlg::kOk);
    loop.RunUntilIdle();
    FUZZ_CHECK(network.udp != nullptr);
    const NetConfigBytes answer = AcceptedAnswer(dialog.Request());

    fuzz::FuzzInput input(data, size);
    while (!input.Empty()) {
        const int before = mainWindow.confirmed;
        const std::uint8_t op = input.Byte();
        const bool deviceAnswer = op == 0 && dialog.Collected() == 0;
        if (op == 0) {
            network.udp->Deliver(answer);
        } else {
            std::size_t length = op;
            if (op == 0xFF) {
                const std::size_t high = input.Byte();
                length = high << 8 | input.Byte();
            }
            network.udp->Deliver(input.Bytes(length));
        }
        loop.RunUntilIdle();
        FUZZ_CHECK(dialog.Collected() < kNetConfigSize);
        FUZZ_CHECK(mainWindow.confirmed - before <= 1);
        if (deviceAnswer) FUZZ_CHECK(mainWindow.confirmed == before + 1);
    }
    return 0;
}
