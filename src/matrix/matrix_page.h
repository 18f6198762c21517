#pragma once
// The Matrix page (template 144). For now only what the main window relies on: its serial
// channel, its TCP connect and the busy flag that holds the page in front.

#include <memory>

#include "app/app_context.h"
#include "app/page.h"

namespace mc {

class SerialChannel;

class CMatrixPage : public Page {
public:
    static const DialogTemplate& MatrixTemplate();

    explicit CMatrixPage(AppContext& ctx);
    ~CMatrixPage() override;

    const DialogTemplate& PageTemplate() const override { return MatrixTemplate(); }
    void PageChangeStarted() override { tcpRxEnabled = false; }
    void StopSerial() override;
    void ConnectTcp() override;
    void ResumeLink() override {}
    bool BlocksPageChange() const override { return matrixBusy != 0; }

    int matrixBusy = 0;         // a switch or read-back waits for its reply
    bool tcpRxEnabled = false;  // TCP data is decoded only while set

protected:
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;

private:
    AppContext& ctx_;
    std::unique_ptr<SerialChannel> serial_;
};

}  // namespace mc
