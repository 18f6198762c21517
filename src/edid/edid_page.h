#pragma once
// The EDID page: which EDID each input presents to its source. Set gives inputs a built-in
// EDID, Copy the EDID of the display on an output, Download one loaded from a file. Each
// operation is a short dialogue of frames driven by the page's timers (the step table), a
// wait box meanwhile and a notice at the end; afterwards the page re-reads the inputs' EDIDs.

#include <array>
#include <cstdint>
#include <string>

#include "app/device_page.h"
#include "app/skin_button.h"
#include "edid/edid_file.h"
#include "edid/edid_steps.h"

namespace mc {

enum class EdidOp : std::uint8_t { None, Set, Copy, Download, Refresh };

class CEdidPage : public DevicePage {
public:
    static const DialogTemplate& EdidTemplate();

    explicit CEdidPage(AppContext& ctx);

    // --- what the main window needs ---------------------------------------------------------
    const DialogTemplate& PageTemplate() const override { return EdidTemplate(); }
    void PrepareShow() override { replySuppressed = true; }
    // The page was shown 150 ms ago: take the link over and refresh the inputs' EDIDs.
    void ResumeLink() override;

    // --- state, for the view and tests ------------------------------------------------------
    EdidOp Operation() const { return edidOp; }
    bool Busy() const { return busy; }
    const std::string& StatusLine(int input) const { return statusLines[static_cast<std::size_t>(input - 1)]; }
    const edid::EdidImage& Image() const { return edidImage; }
    // Bytes of the EDID last taken: 128 or 256, 0 before any.
    std::size_t ImageSize() const { return edidSize; }
    const std::string& FilePath() const { return filePath; }
    // The summary of the EDID last taken, a line for each field, as its tooltip shows it.
    const std::string& FileDescription() const { return fileDescription; }
    // Why the last file chosen was not taken; empty once one is.
    const std::string& LastRefusal() const { return lastRefusal; }

    bool replySuppressed = true;  // set each time the page is shown; on TCP replies are dropped meanwhile

protected:
    void OnCreate() override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;

private:
    // commands
    void StartSet() { StartOperation(EdidOp::Set); }
    void StartCopy() { StartOperation(EdidOp::Copy); }
    void StartDownload() { StartOperation(EdidOp::Download); }
    void StartOperation(EdidOp op);
    bool LinkReady();
    void AskFirstDeviceStep();
    void AskPrepare();
    // Sends the step's frame and waits for `reply`, by default the frame's own group and command.
    void AskStep(edid::Step step, const CommandFrame& frame, std::optional<AwaitedReply> reply = std::nullopt);
    void AskOperationStep();
    void QueryStatus(int input);
    void EndWaitBox();
    void ClosePleaseWait();

    // the file
    void OpenFile();
    void TakeFile(const std::string& path);
    void RefuseFile(const std::string& path, const std::string& reason, bool notice);

    // timers
    void SendPacket(int timerId);
    void OnStepTimer(int timerId);
    void FailWithTimeOutNotice(bool clearBusy);
    void EndOperationWith(const std::string& text);
    void OnWaitAnimation(int timerId);

    // replies
    void OnReply(const Reply& reply) override;
    bool TakesTcpReplies() const override { return !replySuppressed; }
    void OnPrepareDone(const Reply& reply);
    void OnOutputCheck(const Reply& reply);
    void OnSetOneDone(const Reply& reply);
    void OnDefaultOneDone(const Reply& reply);
    void OnSetAllDone(const Reply& reply);
    void OnDefaultAllDone(const Reply& reply);
    void OnCopyAllDone(const Reply& reply);
    void OnCopyOneDone(const Reply& reply);
    void OnDownloadReply(const Reply& reply);
    void OnDownloadReady(const Reply& reply);
    void OnDownloadResult(const Reply& reply);
    void OnStandby(const Reply& reply);
    void OnStatusAnswer(const Reply& reply);
    void OnSettingCheck(const Reply& reply);

    // selections: list indexes; the input lists' last entry (inputCount) is "All Inputs"
    std::uint8_t modeIndex = 0;
    std::uint8_t setInput = 0;
    std::uint8_t copyOutput = 0;
    std::uint8_t copyInput = 0;
    std::uint8_t downloadInput = 0;
    std::uint8_t inputCount = 4;

    EdidOp edidOp = EdidOp::None;
    bool busy = false;
    std::array<std::string, 8> statusLines;
    std::array<CommandFrame, edid::kStepCount> askedFrames{};  // what a retry sends again
    CommandKey downloadKey{};  // the download command whose packet is under way

    std::string filePath;
    std::string fileDescription;
    std::string lastRefusal;
    edid::EdidImage edidImage{};
    std::size_t edidSize = 0;
    edid::EdidDownloadPacket downloadPacket{};

    CSkinButton openButton_;
};

}  // namespace mc
