#pragma once
// What the main window needs of each page: create, show and hide it (Window), stop its
// serial link, connect it over TCP, and resume its link 150 ms after it was shown.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/window.h"

namespace mc {

// The hidden byte logs of a page: controls of its received and sent bytes, 0 for none.
struct ByteLogIds {
    int received = 0;
    int sent = 0;
};

class Page : public Window {
public:
    using Window::Window;

    // The page's dialog template, used when its tab is first chosen.
    virtual const DialogTemplate& PageTemplate() const = 0;
    // Step 1 of every page change, run on all four pages before the shown page's
    // PrepareShow (the Matrix page clears tcpRxEnabled, the FW Upgrade page sets
    // deviceInfoMode).
    virtual void PageChangeStarted() {}
    // Step 1 of the page change: the flags the page sets or clears when it is shown.
    virtual void PrepareShow() {}
    // Signals the page's serial channel to close (StopReader).
    virtual void StopSerial() = 0;
    // ConnectDevice with the page's own socket message.
    virtual void ConnectTcp() = 0;
    // Run by the main window 150 ms after the page was shown.
    virtual void ResumeLink() = 0;

    // True while the page refuses a change of page from the tab labels (matrixBusy on the
    // Matrix page, upgradeRunning on the FW Upgrade page).
    virtual bool BlocksPageChange() const { return false; }

    // Where the page writes the bytes it sends and receives (the protocol log reads them).
    virtual ByteLogIds ByteLogs() const { return {}; }
    // Told of each frame sent (true) or received that no byte log of the page shows, so the
    // protocol log has the frames of a page whose logs hold something else.
    using FrameTap = std::function<void(bool sent, std::span<const std::uint8_t> bytes)>;
    virtual void TapUnloggedFrames(FrameTap) {}

    // General page only: the device search, run by the main window after a network
    // re-configuration, and the serial disconnect after a serial failure.
    virtual void SearchDevices() {}
    virtual void SerialDisconnect() {}
};

}  // namespace mc
