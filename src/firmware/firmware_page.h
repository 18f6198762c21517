#pragma once
// The FW Upgrade page (template 143). For now only what the main window relies on: its
// serial channel, its TCP connect and the flags of a page change.

#include "app/device_page.h"

namespace mc {

class CFirmwarePage : public DevicePage {
public:
    static const DialogTemplate& FirmwareTemplate();

    explicit CFirmwarePage(AppContext& ctx);

    const DialogTemplate& PageTemplate() const override { return FirmwareTemplate(); }
    void PageChangeStarted() override { deviceInfoMode = 1; }
    void PrepareShow() override {
        upgradeRequested = 0;
        queryReady = 0;
    }
    void ResumeLink() override {}
    bool BlocksPageChange() const override { return upgradeRunning != 0; }

    int upgradeRunning = 0;
    int deviceInfoMode = 0;
    int upgradeRequested = 0;
    int queryReady = 0;

private:
    // Replies are not decoded yet.
    void OnReply(const Reply&) override {}
};

}  // namespace mc
