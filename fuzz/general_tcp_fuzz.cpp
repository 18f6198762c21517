// The General page over TCP: whatever the device's reads bring, in whatever pieces, while
// the operator clicks and the peer may close.

#include "general_page_rig.h"

namespace {

using mc::fuzz::GeneralPageRig;

void DeliverTcp(GeneralPageRig& rig, std::span<const std::uint8_t> bytes) {
    if (rig.network.tcp) rig.network.tcp->Deliver(bytes);
}

void PeerClose(GeneralPageRig& rig) {
    if (rig.network.tcp) rig.network.tcp->PeerClose();
}

// The link drops between the Status connect check and the first query (timer 46): the
// wait box is open, nothing is asked, so nothing will ever close it.
bool WaitBoxLeftByDroppedStatusConnect(const GeneralPageRig& rig) {
    for (int id = mc::general::kSizeRetryTimer; id <= mc::general::kLastQueryTimer; ++id)
        if (rig.page->TimerArmed(id)) return false;
    return rig.state.waitShown && !rig.state.noticeShown && rig.state.tcpConnected == 0 &&
           rig.page->StatusRunning() == 1 && rig.loop.StuckModals() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GeneralPageRig rig;
    rig.page->Click(mc::general::kTcpModeRadio);
    rig.page->ListAdd(mc::general::kIpList, "192.168.0.100");
    rig.page->SelectItem(mc::general::kIpList, 0);
    rig.page->Click(mc::general::kTcpConnect);
    rig.loop.RunFor(200);
    mc::fuzz::FuzzInput input(data, size);
    rig.Run({DeliverTcp, PeerClose, mc::general::kTcpConnect, WaitBoxLeftByDroppedStatusConnect},
            input);
    return 0;
}
