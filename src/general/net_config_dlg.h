#pragma once
// The network configuration dialog (template 187): gives the device found by the last search
// automatic addressing or a fixed IPv4 address, and a new MAC. "OK" broadcasts the 76-byte
// request of link/netconfig_request.h on UDP 30601, addressed by the device's current MAC,
// hides the dialog and asks the main window for the configuring box; the device's answer
// (byte 74 = 0x00) is reported to the main window, which then searches again. Modeless:
// created at the first "Config...", afterwards shown again with its fields refilled.
//
// Input the device cannot take is refused before anything is sent: a device given a broken
// address may no longer be reachable at all. Each refusal names the field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/notices.h"
#include "app/skin_button.h"
#include "link/netconfig_request.h"
#include "platform/window.h"

namespace mc {

struct AppContext;

class CNetConfigDlg : public Window {
public:
    static constexpr int kResourceId = 187;
    static constexpr const char* kTitle = " TCP  Configuration";

    static constexpr int kTitleStrip = 1159;
    static constexpr int kCloseButton = 1158;
    static constexpr int kInfoGroup = 1161;
    static constexpr int kAutoIpRadio = 1162;
    static constexpr int kStaticIpRadio = 1163;
    static constexpr int kIpLabel = 1164;
    static constexpr std::array<int, 4> kIpEdits{1102, 1103, 1104, 1105};
    static constexpr std::array<int, 3> kIpDots{1165, 1166, 1167};
    static constexpr int kMacLabel = 1168;
    static constexpr std::array<int, 6> kMacEdits{1106, 1107, 1108, 1109, 1110, 1111};
    static constexpr std::array<int, 5> kMacDashes{1169, 1170, 1171, 1172, 1173};
    static constexpr int kOk = 1174;
    static constexpr int kCancel = 1175;
    static constexpr int kReceivedLog = 1060;

    static constexpr int kNoticeTimer = 55;

    static constexpr Color kTitleBlue = Rgb(30, 144, 225);
    static constexpr Color kTitleText = Rgb(255, 255, 255);
    static constexpr Color kFrameColor = Rgb(128, 128, 128);
    static constexpr int kCornerWidth = 3, kCornerHeight = 4;  // rounded window region, pixels

    static const DialogTemplate& DialogTemplateOf();

    explicit CNetConfigDlg(AppContext& ctx);

    // "Config...": created and shown the first time, shown and refilled afterwards.
    void Open();

    // What a typed character sequence leaves in edit `editId`: digits only (at most three)
    // in the address edits, upper case (at most two characters) in the MAC edits; other
    // edits take the text as it is. The view applies it while the operator types.
    static std::string TypedText(int editId, std::string_view text);

    // The request buffer, kept for the whole run.
    const NetConfigBytes& Request() const { return request_; }
    // Bytes collected from the endpoint so far (kept between notifications).
    std::size_t Collected() const { return fill_; }

protected:
    void OnCreate() override;
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;

private:
    void FillFields();
    void EnableIpEdits(bool enabled);
    void SendRequest();
    // The settings the fields give, or the refusal naming the first field at fault.
    std::optional<NetConfigSettings> ReadFields(std::string& refusal) const;
    void SendOnPort();
    void OnNetConfigRead(LPARAM event);

    AppContext& ctx_;
    CSkinButton closeButton_;
    NetConfigBytes request_{};
    std::array<std::uint8_t, 1024> buffer_{};
    std::size_t fill_ = 0;
};

}  // namespace mc
