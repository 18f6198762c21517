#pragma once
// The Matrix page (template 144). For now only what the main window relies on: its serial
// channel, its TCP connect and the busy flag that holds the page in front.

#include "app/device_page.h"

namespace mc {

class CMatrixPage : public DevicePage {
public:
    static const DialogTemplate& MatrixTemplate();

    explicit CMatrixPage(AppContext& ctx);

    const DialogTemplate& PageTemplate() const override { return MatrixTemplate(); }
    void PageChangeStarted() override { tcpRxEnabled = false; }
    void ResumeLink() override {}
    bool BlocksPageChange() const override { return matrixBusy != 0; }

    int matrixBusy = 0;         // a switch or read-back waits for its reply
    bool tcpRxEnabled = false;  // TCP data is decoded only while set

private:
    // Replies are not decoded yet.
    void OnReply(const Reply&) override {}
};

}  // namespace mc
