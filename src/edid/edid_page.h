#pragma once
// The EDID page (template 149). For now only what the main window relies on: its serial
// channel and its TCP connect.

#include <memory>

#include "app/app_context.h"
#include "app/page.h"

namespace mc {

class SerialChannel;

class CEdidPage : public Page {
public:
    static const DialogTemplate& EdidTemplate();

    explicit CEdidPage(AppContext& ctx);
    ~CEdidPage() override;

    const DialogTemplate& PageTemplate() const override { return EdidTemplate(); }
    void PrepareShow() override { replySuppressed = true; }
    void StopSerial() override;
    void ConnectTcp() override;
    void ResumeLink() override {}

    bool replySuppressed = false;  // set each time the page is shown

protected:
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;

private:
    AppContext& ctx_;
    std::unique_ptr<SerialChannel> serial_;
};

}  // namespace mc
