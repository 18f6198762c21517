#include "general/device_search.h"

#include <algorithm>

#include "app/notices.h"
#include "link/app_state.h"
#include "link/hex_log.h"
#include "link/messages.h"
#include "platform/socket.h"
#include "platform/window.h"

namespace mc {

namespace {

// Decoding waits for this many bytes: a reply is longer than 49 bytes, and the program's
// own request comes back first.
constexpr std::size_t kDecodeThreshold = 50;
// How much of what follows the echoed requests is moved forward for decoding.
constexpr std::size_t kReplyWindow = 55;

constexpr std::size_t kLogLineBytes = 13;
constexpr WPARAM kNotifyDeviceFound = 2;

}  // namespace

CDeviceSearch::CDeviceSearch(AppState& state, Network& network, Window& page, Ids ids,
                             WindowId mainWindow, Hooks hooks)
    : state_(state),
      network_(network),
      page_(page),
      ids_(ids),
      mainWindow_(mainWindow),
      hooks_(std::move(hooks)) {}

void CDeviceSearch::Search() {
    state_.deviceTable.Clear();
    page_.ListReset(ids_.ipList);
    if (hooks_.dropTcpLink) hooks_.dropTcpLink();

    if (state_.discoverySocket) state_.discoverySocket->Close();
    state_.discoverySocket = network_.CreateUdp();
    if (!state_.discoverySocket || !state_.discoverySocket->Bind("0.0.0.0", kDiscoveryPort)) {
        page_.SetTimer(kSearchNoticeTimer, kNoticeMs);
        if (hooks_.showNotice) hooks_.showNotice("Search failed");
        return;
    }
    UdpSocket& endpoint = *state_.discoverySocket;
    endpoint.EnableBroadcast();
    if (!endpoint.AsyncSelect(page_, WM_DISCOVERY_READ, kSocketRead)) return;
    // One request on every LAN the machine is on; a device reached twice answers twice.
    const std::uint8_t request[] = {kDiscoveryRequestByte};
    for (const std::string& address : network_.BroadcastAddresses()) endpoint.SendTo(address, kDiscoveryPort, request);
}

void CDeviceSearch::OnDiscoveryRead(LPARAM event) {
    if (LowWord(event) != kSocketRead || !state_.discoverySocket) return;
    std::array<std::uint8_t, kBufferSize> datagram{};
    int n = state_.discoverySocket->Receive(datagram);
    if (n <= 0) return;
    Collect(std::span(datagram).first(static_cast<std::size_t>(n)));
    if (fill_ < kDecodeThreshold) return;
    DecodeCollected();
    fill_ = 0;
}

// Stores what fits and echoes each stored byte into the received log.
void CDeviceSearch::Collect(std::span<const std::uint8_t> bytes) {
    std::string log;
    for (std::uint8_t b : bytes.first(std::min(bytes.size(), kBufferSize - fill_))) {
        buffer_[fill_++] = b;
        log += HexByteText(b);
        if (fill_ % kLogLineBytes == 0) log += "\r\n";
    }
    AppendLogText(page_, ids_.receivedLog, log);
}

// A device heard on two LANs, or by two broadcasts, is listed once.
bool CDeviceSearch::Listed(const DiscoveryReply& reply) const {
    const Control& list = page_.Item(ids_.ipList);
    for (std::size_t i = 0; i < list.items.size() && i < state_.deviceTable.macs.size(); ++i)
        if (list.items[i] == reply.ip && state_.deviceTable.macs[i] == reply.mac) return true;
    return false;
}

void CDeviceSearch::DecodeCollected() {
    // The program hears its own broadcast, so its request bytes lead; the reply follows.
    // Only what was collected moves: the window never reaches past the fill position.
    auto collected = std::span(buffer_).first(fill_);
    auto start = std::find_if(collected.begin(), collected.end(),
                              [](std::uint8_t b) { return b != kDiscoveryRequestByte; });
    std::size_t held = fill_;
    if (start != collected.end()) {
        held = std::min(kReplyWindow, static_cast<std::size_t>(collected.end() - start));
        std::copy(start, start + static_cast<std::ptrdiff_t>(held), buffer_.begin());
    }

    DiscoveryReply reply = DecodeDiscoveryReply(std::span(buffer_).first(held));
    if (!reply.recognised || Listed(reply)) return;
    page_.ListAdd(ids_.ipList, reply.ip);
    page_.ListSelect(ids_.ipList, 0);
    state_.deviceIp = page_.ListText(ids_.ipList);
    state_.deviceTable.Add(reply.mac);
    state_.deviceMac = state_.deviceTable.macs[0];
    page_.Loop().Post(mainWindow_, WM_NETCONFIG_NOTIFY, kNotifyDeviceFound, 0);
}

}  // namespace mc
