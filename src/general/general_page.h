#pragma once
// The General page: the connection panel (link mode, serial port, device address), the
// device status lines with their query sequence, and the device settings (key beep, IR,
// factory reset). Every device exchange is a small state machine driven by one-shot use
// of the page's timers; replies reach it through the serial assembly or the TCP reads.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device_page.h"
#include "general/device_search.h"
#include "platform/port_watch.h"

namespace mc {

namespace general {
struct StatusQuery;
}

class CGeneralPage : public DevicePage {
public:
    explicit CGeneralPage(AppContext& context);

    // --- what the main window needs ---------------------------------------------------------
    const DialogTemplate& PageTemplate() const override;
    void ResumeLink() override;
    // The device search behind "Search", also run by the main window's re-discovery.
    void SearchDevices() override;
    // The serial disconnect after a reader reported a broken port (WM_MAIN_REQUEST 3).
    void SerialDisconnect() override;

    // "Config..." opens the network configuration dialog; whoever owns it plugs it in here.
    void SetConfigHandler(std::function<void()> handler) { configHandler_ = std::move(handler); }

    // --- state, for the view and tests ------------------------------------------------------
    int StatusRunning() const { return statusRunning; }
    int ResetRunning() const { return resetRunning; }
    int PageStopBits() const { return pageStopBits; }
    // The key beep box shows what the device reported or acknowledged since the link came up.
    bool BeepStateKnown() const { return beepStateKnown_; }
    bool PortConnected(bool output, int port) const;

protected:
    void OnCreate() override;
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;

private:
    struct TimerRow;

    // connection panel
    void SetSerialSettings(int stopBits);
    void ListPorts();
    void StartPortListing();
    void StopPortListing();
    void PortsMayHaveChanged();
    void RefreshPortList(int timerId);
    void SelectSerialMode();
    void SelectTcpMode();
    void ToggleSerial();
    void TakePortFromList();
    bool OpenPagePort();
    void ConnectSerial();
    void DisconnectSerialBranch();
    void ToggleTcp();
    void StartConnect();
    void OnConnectCheck(int timerId);
    void SelectDevice();
    void TypeDevice();
    bool TypedDevice() const;
    bool RefusesTypedAddress();
    void OpenConfig();
    void DropTcp();
    void ShowTcpLink(bool up);

    // device status
    void StartStatus();
    void ClearStatusLines();
    void AskQuery(const general::StatusQuery& query);
    void StopQuery(const general::StatusQuery& query);
    void ShowPortState(bool output, int port, bool connected);
    void EndStatus();
    void OnStatusConnectCheck(int timerId);
    void OnStatusFirstQuery(int timerId);
    void OnSerialFirstQuery(int timerId);
    void OnQueryTimer(int timerId);
    void OnStatusAnimation(int timerId);
    void FinishBusy();

    // device settings
    void RequestBeep();
    void RequestIr();
    void RequestSetting(int checkId, CommandKey setCommand);
    void SettingAcknowledged(int checkId, CommandKey setCommand, const Reply& reply);
    bool& RequestedSetting(int checkId);
    // Sends a state query (IR, key beep) and waits for its answer.
    void AskState(CommandKey query);
    bool LinkUsable();
    void StartFactoryReset();
    void ResetStepDone(int step);
    void OnResetTimer(int timerId);
    void OnResetAnimation(int timerId);

    // replies
    void OnReply(const Reply& reply) override;
    bool TakesTcpReplies() const override;
    bool PassesSumTest(const Reply& reply);
    bool PortReplyTaken(const Reply& reply);
    void OnTypeReply(const Reply& reply);
    void OnSizeReply(const Reply& reply);
    void OnVersionReply(const Reply& reply);
    void OnPortReply(const Reply& reply);
    void OnIrState(const Reply& reply);
    void OnBeepState(const Reply& reply);
    void OnIrAck(const Reply& reply);
    void OnBeepAck(const Reply& reply);
    void OnResetAck(const Reply& reply);
    void OnStandby(const Reply& reply);

    void Toggle(int checkId);

    std::function<void()> configHandler_;
    std::unique_ptr<CDeviceSearch> search_;  // made with the window, once the main window exists

    // serial settings of this page's own opens
    int pageBaud = 19200;
    char pageParity = 'N';
    int pageDataBits = 8;
    int pageStopBits = 1;
    int pageEventMask = 3;
    int pagePortNumber = 0;
    int pageComConnected = 0;
    std::vector<std::string> portNames;
    std::unique_ptr<PortWatch> portWatch_;  // null: the listing polls
    bool watchDue_ = false;  // the watch is asked for with the next listing

    // device status
    std::array<int, 16> portConnected{};
    std::uint8_t statusRunning = 0;
    int connectPending = 0;
    std::string deviceTypeText;

    // device settings
    int resetRunning = 0;
    std::array<bool, 2> requestedSetting_{};  // key beep, IR: the state the last click asked for
    bool beepStateKnown_ = false;
};

}  // namespace mc
