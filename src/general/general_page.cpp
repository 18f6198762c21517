#include "general/general_page.h"

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "general/general_ids.h"
#include "general/general_template.h"
#include "general/status_table.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/serial.h"

namespace mc {

using namespace general;

CGeneralPage::CGeneralPage(AppContext& context)
    : DevicePage(context, WM_SOCKET_GENERAL, {kReceivedLog, kSentLog}, kNoticeCloseTimer) {}

const DialogTemplate& CGeneralPage::PageTemplate() const { return GeneralPageTemplate(); }

// Page opening.
void CGeneralPage::OnCreate() {
    search_ = std::make_unique<CDeviceSearch>(
        state_, ctx_.network, *this, CDeviceSearch::Ids{kIpList, kReceivedLog}, ctx_.mainWindow,
        CDeviceSearch::Hooks{[this] { DropTcp(); }, [this](const std::string& text) { boxes_.ShowNotice(text); }});
    SetItemIcon(kSerialIcon, kIconDisconnected);
    SetItemIcon(kTcpIcon, kIconDisconnected);
    SetItemColors(kStatusBackground, kStatusPanelText, kStatusBack);
    for (const StatusLine& line : kStatusLines) SetItemColors(line.lineId, kDisconnectedText, kStatusBack);

    SetSerialSettings(1);
    ListPorts();
    ListReset(kPortList);
    for (const std::string& name : portNames) ListAdd(kPortList, name);
    if (state_.comPort != 0) {
        // Entries past the end clear the selection, so no match leaves none selected.
        const std::string wanted = std::to_string(state_.comPort);
        for (int i = 0; i < 20; ++i) {
            ListSelect(kPortList, i);
            const std::string text = ListText(kPortList);
            if (text.size() >= 3 && text.substr(3) == wanted) break;
        }
    } else {
        ListSelect(kPortList, 0);
    }

    CheckItem(kSerialModeRadio, kChecked);
    for (int id : {kTcpGroup, kIpList, kIpLabel, kSearch, kConfig, kTcpConnect}) EnableItem(id, false);
    StartPortListing();
}

// Inputs 1-8 are held at indexes 0-7 and outputs 1-8 at 8-15, so output 3 is read from 8 + 3 - 1 =
// 10. A port outside 1-8 reads as not connected.
bool CGeneralPage::PortConnected(bool output, int port) const {
    if (port < 1 || port > 8) return false;
    return portConnected[(output ? 8 : 0) + port - 1] != 0;
}

// --- commands ---------------------------------------------------------------------------------

void CGeneralPage::OnCommand(int controlId, int code) {
    struct CommandRow {
        int id;
        int code;
        void (CGeneralPage::*handler)();
    };
    static constexpr CommandRow kCommands[] = {
        {kSerialModeRadio, kButtonClicked, &CGeneralPage::SelectSerialMode},
        {kTcpModeRadio, kButtonClicked, &CGeneralPage::SelectTcpMode},
        {kSerialConnect, kButtonClicked, &CGeneralPage::ToggleSerial},
        {kTcpConnect, kButtonClicked, &CGeneralPage::ToggleTcp},
        {kIpList, kListSelectionChanged, &CGeneralPage::SelectDevice},
        {kIpList, kListTextEdited, &CGeneralPage::TypeDevice},
        {kConfig, kButtonClicked, &CGeneralPage::OpenConfig},
        {kSearch, kButtonClicked, &CGeneralPage::SearchDevices},
        {kStatus, kButtonClicked, &CGeneralPage::StartStatus},
        {kStatusHidden, kButtonClicked, &CGeneralPage::StartStatus},
        {kStatusClear, kButtonClicked, &CGeneralPage::ClearStatusLines},
        {kBeepCheck, kButtonClicked, &CGeneralPage::RequestBeep},
        {kIrCheck, kButtonClicked, &CGeneralPage::RequestIr},
        {kFactoryReset, kButtonClicked, &CGeneralPage::StartFactoryReset},
    };
    for (const CommandRow& row : kCommands)
        if (row.id == controlId && row.code == code) (this->*row.handler)();
}

// --- timers -------------------------------------------------------------------------------------

struct CGeneralPage::TimerRow {
    // Both ends are inclusive; a single timer has first equal to last.
    int first, last;
    void (CGeneralPage::*handler)(int timerId);
};

void CGeneralPage::OnTimer(int timerId) {
    // The ranges must not overlap, since the first match wins. Timer 55 also closes the notice of
    // a failed search, which arms the same number.
    static constexpr TimerRow kTimers[] = {
        {kSizeRetryTimer, kLastQueryTimer, &CGeneralPage::OnQueryTimer},
        {kStatusConnectTimer, kStatusConnectTimer, &CGeneralPage::OnStatusConnectCheck},
        {kStatusFirstQueryTimer, kStatusFirstQueryTimer, &CGeneralPage::OnStatusFirstQuery},
        {kConnectCheckTimer, kConnectCheckTimer, &CGeneralPage::OnConnectCheck},
        {kNoticeCloseTimer, kNoticeCloseTimer, &CGeneralPage::CloseTimedNotice},
        {kStatusAnimTimer, kStatusAnimTimer, &CGeneralPage::OnStatusAnimation},
        {kPortListTimer, kPortListTimer, &CGeneralPage::RefreshPortList},
        {kSerialFirstQueryTimer, kSerialFirstQueryTimer, &CGeneralPage::OnSerialFirstQuery},
        {kResetAnimTimer, kResetAnimTimer, &CGeneralPage::OnResetAnimation},
        {kFirstResetTimer, kLastResetTimer, &CGeneralPage::OnResetTimer},
    };
    for (const TimerRow& row : kTimers)
        if (timerId >= row.first && timerId <= row.last) {
            (this->*row.handler)(timerId);
            // Returning here leaves the timer to its handler: RefreshPortList may have armed its
            // own again, and the KillTimer below would stop it.
            return;
        }
    // An id without a row, such as 40, is stopped here.
    KillTimer(timerId);
}

// --- messages -----------------------------------------------------------------------------------

void CGeneralPage::OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DISCOVERY_READ) {
        // No search object exists until OnCreate has run.
        if (search_) search_->OnDiscoveryRead(lParam);
        return;
    }
    DevicePage::OnMessage(msg, wParam, lParam);
}

void CGeneralPage::SearchDevices() {
    if (search_) search_->Search();
}

}  // namespace mc
