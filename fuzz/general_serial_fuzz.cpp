// The General page over the serial line: bytes from the device reach the reply assembly one
// at a time, mixed with the simulated switcher's own answers, while the operator clicks.

#include "general_page_rig.h"
#include "link/messages.h"

namespace {

using mc::fuzz::GeneralPageRig;

void DeliverSerial(GeneralPageRig& rig, std::span<const std::uint8_t> bytes) {
    if (!rig.serial.ReaderRunning()) return;
    for (std::uint8_t b : bytes)
        rig.page->DispatchMessage(mc::WM_SERIAL_RXCHAR, b, GeneralPageRig::kDevicePortNumber);
}

// The cable is pulled and put back: the main window's answer to the failure is the page's
// serial disconnect.
void Replug(GeneralPageRig& rig) {
    rig.serial.ports.Unplug(GeneralPageRig::kDevicePortNumber);
    rig.page->SerialDisconnect();
    rig.serial.ports.Attach(GeneralPageRig::kDevicePortNumber, rig.device);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GeneralPageRig rig;
    rig.page->Click(mc::general::kSerialConnect);
    rig.loop.RunFor(100);
    mc::fuzz::FuzzInput input(data, size);
    rig.Run({DeliverSerial, Replug, mc::general::kSerialConnect}, input);
    return 0;
}
