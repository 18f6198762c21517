#pragma once
// The device search of the General page: the request of link/discovery.h broadcast on every
// LAN the machine is on, and the answers collected into the page's "Matrix  IP" list in
// arrival order, each device once, their MACs into the DeviceTable; the first device found
// stays the chosen one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/notices.h"
#include "link/discovery.h"
#include "platform/types.h"

namespace mc {

struct AppState;
class Network;
class Window;

inline constexpr int kSearchNoticeTimer = 55;

class CDeviceSearch {
public:
    struct Hooks {
        std::function<void()> dropTcpLink;                   // the General page's disconnect
        std::function<void(const std::string&)> showNotice;  // modal notice
    };
    struct Ids {
        int ipList = 0;       // "Matrix  IP" drop-down list
        int receivedLog = 0;  // received-frames log
    };

    CDeviceSearch(AppState& state, Network& network, Window& page, Ids ids, WindowId mainWindow,
                  Hooks hooks);

    // The "Search" button, and the re-discovery after a network configuration.
    void Search();
    // WM_DISCOVERY_READ: acts on read events only.
    void OnDiscoveryRead(LPARAM event);

    static constexpr std::size_t kBufferSize = 1024;
    // Bytes collected so far (kept between notifications), readable for tests.
    std::size_t Collected() const { return fill_; }

private:
    void Collect(std::span<const std::uint8_t> bytes);
    void DecodeCollected();
    bool Listed(const DiscoveryReply& reply) const;

    AppState& state_;
    Network& network_;
    Window& page_;
    Ids ids_;
    WindowId mainWindow_;
    Hooks hooks_;
    // Kept apart from the page's TCP receive buffer, so that half a TCP frame can never
    // spoil the first answer of a search (Search drops the TCP link anyway).
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t fill_ = 0;
};

}  // namespace mc
