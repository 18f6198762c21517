#pragma once
// The Matrix page (template 144): one group per output with the input it carries in a
// segment display, a button per input and a previous/next pair. A click sends one switch
// command and the group changes only when the device acknowledges it; showing the page
// reads the routing of outputs 1-4 back. Every exchange is guarded by a pair of the page's
// timers, one pair per output and purpose (output_table.h).

#include <array>
#include <cstdint>

#include "app/device_page.h"
#include "app/segment_display.h"
#include "app/skin_button.h"
#include "matrix/matrix_ids.h"

namespace mc {

namespace matrix {
struct OutputRow;
}

class CMatrixPage : public DevicePage {
public:
    explicit CMatrixPage(AppContext& ctx);

    // --- what the main window needs ---------------------------------------------------------
    const DialogTemplate& PageTemplate() const override;
    // Every page change stops TCP replies here, this page's own included.
    void PageChangeStarted() override { tcpRxEnabled = false; }
    // Run 150 ms after the page was shown.
    void ResumeLink() override { StartReadback(); }
    bool BlocksPageChange() const override { return matrixBusy != 0; }

    // Reads the routing of outputs 1-4, one query after the other.
    void StartReadback();
    // 02 03: `input` to `output`, the frame every switch sends.
    static CommandFrame SwitchFrame(int input, int output);

    // --- state, for the view and tests ------------------------------------------------------
    int matrixBusy = 0;               // a switch or the read-back waits for its reply
    std::int8_t requestedInput = 1;   // the input being switched (the read-back writes it too)
    int switchedOutput = 0;           // the output of the last switch asked for
    std::array<std::int8_t, matrix::kOutputCount> currentInput{1, 1, 1, 1, 1, 1, 1, 1};
    bool resentOnce = false;          // a switch went out again after its reply failed the sum test
    bool tcpRxEnabled = false;        // TCP data is decoded only while set

    // The input that output k (1..8) carries as far as the page knows; 0 outside 1..8.
    int CurrentInput(int k) const;
    const CSegmentDisplay& Display(int k) const;

protected:
    void OnCreate() override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;
    bool TakesTcpReplies() const override;
    void OnTcpConnectEnded() override;

private:
    struct CommandRow;

    // commands
    void OnInputButton(const matrix::OutputRow& out, int input);
    void OnStep(const matrix::OutputRow& out, int direction);
    bool LinkOpen();
    void RequestSwitch(const matrix::OutputRow& out, int input);
    void MarkInput(const matrix::OutputRow& out, int input);
    void TakeInput(const matrix::OutputRow& out, std::int8_t input);
    void ShowRouting(const matrix::OutputRow& out, std::int8_t input);
    void ClearLogs(bool sentToo);

    // timers
    void OnSwitchTimer(int timerId);
    void OnQueryTimer(int timerId);
    void OnWaitAnimation(int timerId);
    void TimedOut();

    // replies
    void OnReply(const Reply& reply) override;
    void OnSwitchAck(const Reply& reply);
    void OnQueryReply(const Reply& reply);
    void OnStandby(const Reply& reply);
    void Acknowledged(const matrix::OutputRow& out, bool postBusy);
    static AwaitedReply SwitchAck(const matrix::OutputRow& out);
    void AskQuery(int k);

    std::array<CSegmentDisplay, matrix::kOutputCount> displays_;
    std::array<CSkinButton, matrix::kOutputCount> previousButtons_;
    std::array<CSkinButton, matrix::kOutputCount> nextButtons_;
};

}  // namespace mc
