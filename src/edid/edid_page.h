#pragma once
// The EDID page (template 149). For now only what the main window relies on: its serial
// channel, its TCP connect and the reply suppression set each time it is shown.

#include "app/device_page.h"

namespace mc {

class CEdidPage : public DevicePage {
public:
    static const DialogTemplate& EdidTemplate();

    explicit CEdidPage(AppContext& ctx);

    const DialogTemplate& PageTemplate() const override { return EdidTemplate(); }
    void PrepareShow() override { replySuppressed = true; }
    void ResumeLink() override {}

    bool replySuppressed = false;  // set each time the page is shown

private:
    // Replies are not decoded yet.
    void OnReply(const Reply&) override {}
};

}  // namespace mc
