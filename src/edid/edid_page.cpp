#include "edid/edid_page.h"

#include "app/icons.h"
#include "edid/edid_ids.h"
#include "edid/edid_modes.h"
#include "edid/edid_template.h"
#include "link/app_state.h"
#include "link/messages.h"

namespace mc {

using namespace edid;

const DialogTemplate& CEdidPage::EdidTemplate() { return EdidPageTemplate(); }

CEdidPage::CEdidPage(AppContext& ctx)
    : DevicePage(ctx, WM_SOCKET_EDID, {kReceivedLog, kSentLog}, kNoticeCloseTimer) {}

// Page opening: the lists of the product's inputs and outputs, set from the page state.
void CEdidPage::OnCreate() {
    for (const EdidMode& mode : kModes) ListAdd(kModeList, mode.listEntry);
    // With four inputs, indexes 0 to 3 are IN1 to IN4 and index 4 is "All Inputs".
    // AskOperationStep relies on this entry being last, as it takes any selection below inputCount
    // for a single input.
    for (int id : {kSetInputList, kCopyInputList, kDownloadInputList}) {
        for (int i = 1; i <= inputCount; ++i) ListAdd(id, "IN" + std::to_string(i));
        ListAdd(id, "All Inputs");
    }
    // inputCount sizes the output list too, so four gives HDMI OUT A to D.
    for (int o = 0; o < inputCount; ++o) ListAdd(kCopyOutputList, std::string("HDMI OUT ") + char('A' + o));
    ListSelect(kModeList, modeIndex);
    ListSelect(kSetInputList, setInput);
    ListSelect(kCopyOutputList, copyOutput);
    ListSelect(kCopyInputList, copyInput);
    ListSelect(kDownloadInputList, downloadInput);
    SetItemText(kPathEdit, filePath);

    openButton_.SubclassDlgItem(kOpenButton, *this);
    openButton_.SetIcons(kIconOpenFile);
    openButton_.SetTooltip("Open");

    if (!state_.TcpMode() && state_.comPort != 0) OpenSharedSerial();
}

// --- commands ---------------------------------------------------------------------------------

void CEdidPage::OnCommand(int controlId, int code) {
    struct ListRow {
        int id;
        std::uint8_t CEdidPage::*selection;
    };
    static constexpr ListRow kLists[] = {
        {kModeList, &CEdidPage::modeIndex},         {kSetInputList, &CEdidPage::setInput},
        {kCopyOutputList, &CEdidPage::copyOutput},  {kCopyInputList, &CEdidPage::copyInput},
        {kDownloadInputList, &CEdidPage::downloadInput},
    };
    struct ButtonRow {
        int id;
        void (CEdidPage::*handler)();
    };
    static constexpr ButtonRow kButtons[] = {
        {kSetButton, &CEdidPage::StartSet},
        {kCopyButton, &CEdidPage::StartCopy},
        {kDownloadButton, &CEdidPage::StartDownload},
        {kOpenButton, &CEdidPage::OpenFile},
    };
    if (code == kListSelectionChanged) {
        for (const ListRow& row : kLists)
            if (row.id == controlId) this->*row.selection = static_cast<std::uint8_t>(ListSelection(controlId));
        return;
    }
    if (code != kButtonClicked) return;
    for (const ButtonRow& row : kButtons)
        if (row.id == controlId) (this->*row.handler)();
}

// --- timers -------------------------------------------------------------------------------------

void CEdidPage::OnTimer(int timerId) {
    struct TimerRow {
        int id;
        void (CEdidPage::*handler)(int timerId);
    };
    static constexpr TimerRow kTimers[] = {
        {kPacketSendTimer, &CEdidPage::SendPacket},
        {kNoticeCloseTimer, &CEdidPage::CloseTimedNotice},
        {kWaitAnimTimer, &CEdidPage::OnWaitAnimation},
    };
    // The return keeps a timer handled here from also reaching the step table.
    for (const TimerRow& row : kTimers)
        if (row.id == timerId) return (this->*row.handler)(timerId);
    if (StepOfTimer(timerId)) return OnStepTimer(timerId);
    // An id that neither table knows is killed, since a Windows timer would otherwise keep firing.
    KillTimer(timerId);
}

}  // namespace mc
