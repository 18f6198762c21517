#include "general/net_config_dlg.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "link/app_state.h"
#include "link/hex_log.h"
#include "link/messages.h"
#include "platform/socket.h"

namespace mc {

namespace {

constexpr WPARAM kNotifyConfirmed = 1;

bool Contains(std::span<const int> ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The pieces of `text` between dots: up to `count`, the last one taking the rest.
std::vector<std::string> SplitAtDots(const std::string& text, std::size_t count) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Stops one piece short of `count`, so surplus dots stay in the last piece: "1.2.3.4.5" with 4
    // gives 1, 2, 3 and "4.5", which ReadFields later refuses.
    while (parts.size() + 1 < count) {
        const std::size_t dot = text.find('.', from);
        if (dot == std::string::npos) break;
        parts.push_back(text.substr(from, dot - from));
        from = dot + 1;
    }
    parts.push_back(from <= text.size() ? text.substr(from) : "");
    // Pads with empty strings, so FillFields can index every octet even when no device address is
    // known.
    parts.resize(count);
    return parts;
}

}  // namespace

CNetConfigDlg::CNetConfigDlg(AppContext& ctx) : Window(ctx.loop), ctx_(ctx) {}

std::string CNetConfigDlg::TypedText(int editId, std::string_view text) {
    std::string kept;
    if (Contains(kIpEdits, editId)) {
        for (char c : text)
            if (std::isdigit(static_cast<unsigned char>(c)) && kept.size() < 3) kept += c;
    } else if (Contains(kMacEdits, editId)) {
        // Only length and case are handled here: "g1" becomes "G1" and is refused by ReadFields at
        // OK. The cast matters because toupper is undefined for negative char values.
        for (char c : text)
            if (kept.size() < 2) kept += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        kept = text;
    }
    return kept;
}

void CNetConfigDlg::Open() {
    if (!IsCreated()) {
        Create(DialogTemplateOf());
    } else {
        // The first opening is filled by OnCreate. Later ones refill the edits but leave the
        // address mode as the operator last set it.
        FillFields();
    }
    Show();
}

void CNetConfigDlg::OnCreate() {
    SetItemColors(kTitleStrip, kTitleText, kTitleBlue);
    closeButton_.SubclassDlgItem(kCloseButton, *this);
    closeButton_.SetIcons(kIconCloseHot, kIconCloseNormal);
    closeButton_.SetTooltip("Close");
    for (int slot : {2, 4, 0}) closeButton_.SetColor(slot, kTitleBlue);
    FillFields();
    CheckItem(kAutoIpRadio, kChecked);
    EnableIpEdits(false);
}

// From the chosen device: its address split at the dots, its MAC text in pairs.
void CNetConfigDlg::FillFields() {
    const std::vector<std::string> octets = SplitAtDots(ctx_.state.deviceIp, kIpEdits.size());
    for (std::size_t i = 0; i < kIpEdits.size(); ++i) SetItemText(kIpEdits[i], octets[i]);
    const std::string& mac = ctx_.state.deviceMac;
    // The MAC text has no separators: in "A1B2C3D4E5F6" edit 1 takes "B2". The length test keeps
    // substr from throwing on a short text, whose missing pairs become empty edits.
    for (std::size_t i = 0; i < kMacEdits.size(); ++i)
        SetItemText(kMacEdits[i], 2 * i < mac.size() ? mac.substr(2 * i, 2) : "");
}

void CNetConfigDlg::EnableIpEdits(bool enabled) {
    for (int id : kIpEdits) EnableItem(id, enabled);
}

// --- commands ------------------------------------------------------------------------------

void CNetConfigDlg::OnCommand(int controlId, int code) {
    if (code != kButtonClicked) return;
    switch (controlId) {
        case kAutoIpRadio: EnableIpEdits(false); break;
        case kStaticIpRadio: EnableIpEdits(true); break;
        case kOk: SendRequest(); break;
        case kCancel:
        case kCloseButton: Hide(); break;
        default: break;
    }
}

std::optional<NetConfigSettings> CNetConfigDlg::ReadFields(std::string& refusal) const {
    NetConfigSettings settings;
    // With automatic addressing the IP edits are not read, so leftover text in them cannot cause a
    // refusal.
    if (!IsChecked(kAutoIpRadio)) {
        Ipv4Bytes ip{};
        for (std::size_t i = 0; i < kIpEdits.size(); ++i) {
            const std::string& text = ItemText(kIpEdits[i]);
            const std::string field = "IP field " + std::to_string(i + 1);
            if (text.empty()) {
                refusal = field + " is empty!";
                return std::nullopt;
            }
            // Length and digits are tested before std::stoi, which throws on text without a number
            // or on one too large. "256" passes here and fails the range test, while "007" is
            // accepted as 7.
            const bool digits = text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) {
                                    return std::isdigit(static_cast<unsigned char>(c));
                                });
            if (!digits || std::stoi(text) > 255) {
                refusal = field + " must be 0-255!";
                return std::nullopt;
            }
            ip[i] = static_cast<std::uint8_t>(std::stoi(text));
        }
        settings.staticIp = ip;
    }
    // The MAC is required in both address modes.
    for (std::size_t i = 0; i < kMacEdits.size(); ++i) {
        const std::string& text = ItemText(kMacEdits[i]);
        if (text.size() != 2 || HexDigit(text[0]) < 0 || HexDigit(text[1]) < 0) {
            refusal = "MAC field " + std::to_string(i + 1) + " needs 2 hex digits!";
            return std::nullopt;
        }
        // "A1" gives 10 << 4 | 1 = 0xA1; the test above has already ruled out the negative result
        // for a character that is not hex.
        settings.newMac[i] = static_cast<std::uint8_t>(HexDigit(text[0]) << 4 | HexDigit(text[1]));
    }
    return settings;
}

void CNetConfigDlg::SendRequest() {
    std::string refusal;
    const std::optional<NetConfigSettings> settings = ReadFields(refusal);
    if (!settings) {
        SetTimer(kNoticeTimer, kNoticeMs);
        ctx_.boxes.ShowNotice(refusal);
        return;
    }
    WriteTargetMac(request_, ctx_.state.deviceMac);
    WriteNetConfigSettings(request_, *settings);
    SendOnPort();
    Hide();
    Loop().Post(ctx_.mainWindow, WM_MAIN_REQUEST, kRequestOpenConfigDialog, 0);
}

// Takes the UDP endpoint over from the search for the configuration port and sends on every
// LAN the search asks, so that a device found on any of them can be reached. A device that
// hears the request twice has taken the new MAC by the second and leaves it unanswered. An
// endpoint that cannot be made sends nothing; the configuring box then ends in its own
// time-out.
void CNetConfigDlg::SendOnPort() {
    AppState& state = ctx_.state;
    if (state.discoverySocket) state.discoverySocket->Close();
    state.discoverySocket = ctx_.network.CreateUdp();
    if (!state.discoverySocket || !state.discoverySocket->Bind("0.0.0.0", kNetConfigPort)) return;
    UdpSocket& endpoint = *state.discoverySocket;
    endpoint.EnableBroadcast();
    if (!endpoint.AsyncSelect(*this, WM_NETCONFIG_READ, kSocketRead)) return;
    for (const std::string& address : ctx_.network.BroadcastAddresses()) endpoint.SendTo(address, kNetConfigPort, request_);
}

// --- messages, timers -----------------------------------------------------------------------

void CNetConfigDlg::OnMessage(MessageId msg, WPARAM, LPARAM lParam) {
    if (msg == WM_NETCONFIG_READ) OnNetConfigRead(lParam);
}

void CNetConfigDlg::OnNetConfigRead(LPARAM event) {
    if (LowWord(event) != kSocketRead || !ctx_.state.discoverySocket) return;
    std::array<std::uint8_t, 1024> datagram{};
    const int n = ctx_.state.discoverySocket->Receive(datagram);
    if (n <= 0) return;
    const auto received = std::span(datagram).first(static_cast<std::size_t>(n));
    const std::size_t stored = std::min(received.size(), buffer_.size() - fill_);
    std::copy_n(received.begin(), stored, buffer_.begin() + static_cast<std::ptrdiff_t>(fill_));
    fill_ += stored;
    std::string log;
    AppendHexBytes(log, received);
    AppendLogText(*this, kReceivedLog, log);
    if (fill_ < kNetConfigSize) return;

    const auto collected = std::span(buffer_).first(fill_);
    if (const std::optional<std::size_t> at = AlignNetConfigAnswer(collected, request_); at && *at > 0)
        std::copy_n(collected.begin() + static_cast<std::ptrdiff_t>(*at), kNetConfigSize, buffer_.begin());
    // The request coming back carries 0xFF here, so only the device's answer counts.
    if (buffer_[netconfig::kResult] == netconfig::kAccepted)
        Loop().Post(ctx_.mainWindow, WM_NETCONFIG_NOTIFY, kNotifyConfirmed, 0);
    fill_ = 0;
}

void CNetConfigDlg::OnTimer(int timerId) {
    // Timers repeat until killed, so this makes the notice timer fire once.
    KillTimer(timerId);
    if (timerId == kNoticeTimer) ctx_.boxes.CloseNotice();
}

}  // namespace mc
