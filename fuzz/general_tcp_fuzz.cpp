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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GeneralPageRig rig;
    rig.ChooseTcp();
    rig.page->Click(mc::general::kTcpConnect);
    rig.loop.RunFor(200);
    mc::fuzz::FuzzInput input(data, size);
    rig.Run({DeliverTcp, PeerClose, mc::general::kTcpConnect}, input);
    return 0;
}
