#pragma once
// A page that talks to the device: it owns its serial channel and connects the shared TCP
// socket with its own socket message. The EDID, Matrix and FW Upgrade pages share this.

#include <memory>

#include "app/app_context.h"
#include "app/page.h"

namespace mc {

class SerialChannel;

class LinkedPage : public Page {
public:
    LinkedPage(AppContext& ctx, MessageId socketMessage);
    ~LinkedPage() override;

    void StopSerial() override;
    void ConnectTcp() override;

protected:
    // Socket events of this page's message go through the common connect/close handling;
    // readable data reaches OnTcpReadable.
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;
    // Until a page decodes its replies it drops them, so the socket stops reporting them.
    virtual void OnTcpReadable();

    AppContext& ctx_;
    std::unique_ptr<SerialChannel> serial_;

private:
    MessageId socketMessage_;
};

}  // namespace mc
