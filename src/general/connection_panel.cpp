// The connection panel: link mode, the serial port list and its Connect button, the device
// address list and the TCP Connect button.

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "app/notices.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/status_table.h"
#include "link/app_state.h"
#include "link/tcp_link.h"
#include "link/messages.h"
#include "platform/serial.h"

namespace mc {

using namespace general;

namespace {

constexpr int kMaxPort = 19;
constexpr int kListingMs = 500;
// After a notification: the node and the links to it come in a burst, listed once.
constexpr int kSettleMs = 100;

}  // namespace

void CGeneralPage::SetSerialSettings(int stopBits) {
    pageBaud = 19200;
    pageParity = 'N';
    pageDataBits = 8;
    pageStopBits = stopBits;
    pageEventMask = 3;
}

// Asks after COM1..COM19 in turn without opening any; pagePortNumber is left at the last
// number tried.
void CGeneralPage::ListPorts() {
    portNames.clear();
    for (int n = 1; n <= kMaxPort; ++n) {
        pagePortNumber = n;
        if (ctx_.serialPorts.PortPresent(n)) portNames.push_back("COM" + std::to_string(n));
    }
}

// The first listing comes after the usual interval; later ones come on the ports' notifications
// or, where there are none, every interval. The watch starts with that first listing: until then
// a notification would only wait for it, and the window need not wait for the watch.
void CGeneralPage::StartPortListing() {
    SetTimer(kPortListTimer, kListingMs);
    watchDue_ = !portWatch_;
}

void CGeneralPage::StopPortListing() {
    KillTimer(kPortListTimer);
    portWatch_.reset();
}

void CGeneralPage::PortsMayHaveChanged() {
    if (!TimerArmed(kPortListTimer)) SetTimer(kPortListTimer, kSettleMs);
}

void CGeneralPage::RefreshPortList(int timerId) {
    KillTimer(timerId);
    if (watchDue_) {
        watchDue_ = false;
        portWatch_ = ctx_.serialPorts.WatchPorts(ctx_.loop, [this] { PortsMayHaveChanged(); });
    }
    ListPorts();
    if (!portWatch_ || !portWatch_->Active()) SetTimer(kPortListTimer, kListingMs);
    const std::string shown = ListText(kPortList);
    // The same ports as shown, one of them chosen: the list stays as it is, so the view has
    // nothing to redraw twice a second.
    if (Item(kPortList).items == portNames && (portNames.empty() || !shown.empty())) return;
    if (portNames.empty()) {
        ListReset(kPortList);
        return;
    }
    int kept = -1;
    for (int k = 0; k < static_cast<int>(portNames.size()); ++k)
        if (!shown.empty() && portNames[k] == shown) kept = k;
    if (kept >= 0) {
        // New names go on top and the old ones below are dropped, so the shown entry
        // never disappears from under the operator.
        const int count = static_cast<int>(portNames.size());
        for (int k = 0; k < count; ++k) ListInsert(kPortList, k, portNames[k]);
        ListSelect(kPortList, kept);
        while (ListCount(kPortList) > count) ListDelete(kPortList, count);
    } else {
        ListReset(kPortList);
        for (const std::string& name : portNames) ListAdd(kPortList, name);
        ListSelect(kPortList, 0);
    }
}

void CGeneralPage::SelectSerialMode() {
    if (state_.comOpen == 0) StartPortListing();
    state_.linkMode = LinkMode::Serial;
    for (int id : {kSerialGroup, kPortLabel, kSerialConnect}) EnableItem(id, true);
    if (state_.comOpen == 0) EnableItem(kPortList, true);
    for (int id : {kTcpGroup, kIpList, kSearch, kConfig, kTcpConnect, kIpLabel}) EnableItem(id, false);
}

void CGeneralPage::SelectTcpMode() {
    state_.linkMode = LinkMode::Tcp;
    for (int id : {kSerialGroup, kPortLabel, kPortList, kSerialConnect}) EnableItem(id, false);
    for (int id : {kTcpGroup, kIpList, kSearch, kConfig, kTcpConnect, kIpLabel}) EnableItem(id, true);
}

void CGeneralPage::ToggleSerial() {
    TakePortFromList();
    if (pageComConnected == 1) DisconnectSerialBranch();
    else ConnectSerial();
}

// The settings of a Connect, and the port named by the list ("COMn"); a text that names no
// port 1..19 keeps the last number.
void CGeneralPage::TakePortFromList() {
    SetSerialSettings(2);
    const std::string text = ListText(kPortList);
    if (text.size() > 3) {
        const std::string digits = text.substr(3);
        for (int n = 1; n <= kMaxPort; ++n)
            if (digits == std::to_string(n)) pagePortNumber = n;
    }
    state_.comPort = pagePortNumber;
}

// The page's port with the page's settings.
bool CGeneralPage::OpenPagePort() {
    return OpenSerial(pagePortNumber, pageBaud, pageParity, pageDataBits, pageStopBits, pageEventMask);
}

void CGeneralPage::ConnectSerial() {
    if (!OpenPagePort()) {
        ShowTimedNotice(kOpenComFailed, kNoticeMs);
        return;
    }
    StopPortListing();
    EnableItem(kPortList, false);
    SetItemText(kSerialConnect, "Disconnect");
    SetItemIcon(kSerialIcon, kIconConnected);
    pageComConnected = 1;
    state_.comOpen = 1;
    AskState(command::kBeepState);
}

void CGeneralPage::DisconnectSerialBranch() {
    state_.comOpen = 0;
    pageComConnected = 0;
    SetItemText(kSerialConnect, "Connect");
    SetItemIcon(kSerialIcon, kIconDisconnected);
    serialChannel->StopReader();
    StartPortListing();
    EnableItem(kPortList, true);
}

void CGeneralPage::SerialDisconnect() {
    TakePortFromList();
    DisconnectSerialBranch();
}

void CGeneralPage::ToggleTcp() {
    state_.tcpStatusIgnored = 1;
    if (state_.tcpConnected == 1) {
        DropTcp();
        return;
    }
    if (RefusesTypedAddress()) return;
    StartConnect();
    SetTimer(kConnectCheckTimer, 100);
}

// A connect of the Connect button or of Status: the address comes from the list.
void CGeneralPage::StartConnect() { Connect(ListText(kIpList)); }

void CGeneralPage::ShowTcpLink(bool up) {
    SetItemText(kTcpConnect, up ? "Disconnect" : "Connect");
    SetItemIcon(kTcpIcon, up ? kIconConnected : kIconDisconnected);
    state_.tcpLinkUp = up ? 1 : 0;
}

// The disconnect of the TCP button, also run by choosing another address and by Search.
void CGeneralPage::DropTcp() {
    state_.tcpConnected = 0;
    if (state_.tcpSocket) state_.tcpSocket->Close();
    state_.tcpSocket.reset();
    ShowTcpLink(false);
}

void CGeneralPage::OnConnectCheck(int timerId) {
    KillTimer(timerId);
    if (state_.tcpConnected == 0 && WaitForConnect([this, timerId] { OnConnectCheck(timerId); })) return;
    if (state_.tcpConnected == 1) {
        ShowTcpLink(true);
        AskState(command::kBeepState);
        return;
    }
    ShowTcpLink(false);
    ShowTimedNotice(kConnectFailed, 1000);
}

void CGeneralPage::SelectDevice() {
    state_.deviceIp = ListText(kIpList);
    const int index = ListSelection(kIpList);
    state_.deviceMac = index >= 0 && index < 256 ? state_.deviceTable.macs[static_cast<std::size_t>(index)] : "";
    DropTcp();
}

// An address typed into "Matrix  IP" instead of one found by Search: a switcher on another
// subnet, which no broadcast reaches. It is the chosen device, without a MAC.
void CGeneralPage::TypeDevice() {
    state_.deviceIp = ListText(kIpList);
    state_.deviceMac.clear();
    DropTcp();
}

bool CGeneralPage::TypedDevice() const { return ListSelection(kIpList) < 0 && !ListText(kIpList).empty(); }

// Typed text that is no dotted IPv4 address reaches no switcher: the operator is told, and
// nothing is sent. An IPv6 address is taken too, for a switcher behind a forward.
bool CGeneralPage::RefusesTypedAddress() {
    std::uint32_t address = 0;
    if (!TypedDevice() || ParseIpv4(ListText(kIpList), address) || IsIpv6(ListText(kIpList))) return false;
    ShowTimedNotice("Not an IPv4 address!", kNoticeMs);
    return true;
}

// The configuration request names the device by its MAC, which only a search answer gives.
void CGeneralPage::OpenConfig() {
    if (TypedDevice()) {
        ShowTimedNotice("Search for this Matrix first!", kNoticeMs);
        return;
    }
    if (configHandler_) configHandler_();
}

void CGeneralPage::ResumeLink() {
    if (state_.TcpMode()) {
        if (state_.tcpConnected == 0 && !WaitForConnect([this] { ResumeLink(); }))
            ShowTimedNotice(kConnectFailed, kNoticeMs);
        return;
    }
    if (state_.comOpen == 0) {
        StartPortListing();
        ShowTimedNotice(kOpenComFailed, kNoticeMs);
        return;
    }
    if (!OpenPagePort()) ShowTimedNotice(kOpenComFailed, kNoticeMs);
}

}  // namespace mc
