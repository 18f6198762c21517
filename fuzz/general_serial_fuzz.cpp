// The General page over the serial line: bytes from the device reach the reply assembly one
// at a time, mixed with the simulated switcher's own answers, while the operator clicks.

#include "general_page_rig.h"

namespace {

using mc::fuzz::GeneralPageRig;
using mc::test::kDevicePortNumber;

void DeliverSerial(GeneralPageRig& rig, std::span<const std::uint8_t> bytes) {
    if (rig.ports.ReaderRunning()) rig.Receive(bytes);
}

// The cable is pulled and put back: the main window's answer to the failure is the page's
// serial disconnect.
void Replug(GeneralPageRig& rig) {
    rig.ports.Unplug(kDevicePortNumber);
    rig.page->SerialDisconnect();
    rig.ports.Attach(kDevicePortNumber, rig.device);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GeneralPageRig rig;
    rig.ConnectSerial();
    mc::fuzz::FuzzInput input(data, size);
    rig.Run({DeliverSerial, Replug, mc::general::kSerialConnect}, input);
    return 0;
}
