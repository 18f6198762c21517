#include "firmware/firmware_page.h"

#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "firmware/firmware_ids.h"
#include "firmware/firmware_template.h"
#include "firmware/page_texts.h"
#include "firmware/upgrade_problem.h"
#include "firmware/upgrade_timers.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/serial.h"
#include "platform/system_dialogs.h"

namespace mc {

using namespace firmware;

namespace {
constexpr int kActiveStopBits = 2;
// The match is case-sensitive, so names ending in ".FW" or ".bin" are turned away.
constexpr std::string_view kFwSuffix = ".fw";
constexpr std::string_view kBinSuffix = ".BIN";

// The page takes a name by its ending alone, exactly as written.
bool IsFirmwarePath(std::string_view path) { return path.ends_with(kFwSuffix) || path.ends_with(kBinSuffix); }
}  // namespace

// The frames are not logged on this page: the sent log holds only the upgrade's separators
// and "Send data:" lines, which the page writes itself.
CFirmwarePage::CFirmwarePage(AppContext& ctx)
    : DevicePage(ctx, WM_SOCKET_FIRMWARE, Logs{}, kNoticeCloseTimer), image_(std::make_unique<FirmwareImage>()) {}

CFirmwarePage::~CFirmwarePage() = default;

const DialogTemplate& CFirmwarePage::PageTemplate() const { return FirmwarePageTemplate(); }

void CFirmwarePage::OnCreate() {
    // kSentClear and kSpareButton are missing here because the template already creates them
    // hidden.
    for (int id : {kReceivedGroup, kReceivedLog, kSentGroup, kSentLog, kLogsClear}) ShowItem(id, false);
    openButton_.SubclassDlgItem(kOpenButton, *this);
    openButton_.SetIcons(kIconOpenFile);
    openButton_.SetTooltip(kOpenTooltip);
    // The result is not looked at here; ActivatePage opens the port again and reports a failure.
    if (!state_.TcpMode() && state_.comPort != 0) OpenSharedSerial();
}

// --- commands ---------------------------------------------------------------------------------

void CFirmwarePage::OnCommand(int controlId, int code) {
    if (code != kButtonClicked) return;
    switch (controlId) {
        case kOpenButton: return OpenFirmwareFile();
        case kUpgradeButton: return StartUpgrade();
        case kMessagesClear: return SetItemText(kMessages, "");
        case kLogsClear: SetItemText(kReceivedLog, ""); [[fallthrough]];
        case kSentClear: return SetItemText(kSentLog, "");
        default: return;
    }
}

// A file the image cannot take, or one the upgrade could not carry whole, leaves the image,
// and the path that names it, as they were; the Messages box says why the upgrade refuses it.
void CFirmwarePage::OpenFirmwareFile() {
    if (!ctx_.systemDialogs) return;
    const std::optional<std::string> path = ctx_.systemDialogs->ChooseOpenFile({"", kFileFilter, kDefaultExtension});
    if (!path || !IsFirmwarePath(*path)) return;
    auto opened = std::make_unique<FirmwareImage>();
    refusal_.clear();
    switch (opened->LoadFile(*path)) {
        case LoadResult::Loaded: break;
        case LoadResult::TooLong: return ShowTimedNotice(kImageTooLong, kNoticeMs);
        case LoadResult::TooShort: return ShowTimedNotice(kImageTooShort, kNoticeMs);
        case LoadResult::NotAFile: return ShowTimedNotice(kNotAFile, kNoticeMs);
        case LoadResult::Unreadable: return ShowTimedNotice(kImageUnreadable, kNoticeMs);
    }
    if (std::string problem = UpgradeProblem(*opened); !problem.empty()) {
        WriteMessage((std::string(kNotCarriedLine) + problem + "\r\n").c_str());
        refusal_ = std::move(problem);
        return ShowTimedNotice(kImageNotCarried, kNoticeMs);
    }
    image_ = std::move(opened);
    SetItemText(kFilePath, *path);
}

void CFirmwarePage::ActivatePage() {
    if (state_.TcpMode()) {
        if (state_.tcpConnected != 1 && WaitForConnect([this] { ActivatePage(); })) return;
        if (state_.tcpConnected != 1) return ShowTimedNotice(kConnectFailed, kNoticeMs);
    } else {
        if (state_.comOpen == 1) state_.serialStopBits = kActiveStopBits;
        if (state_.comOpen != 1 || !OpenSharedSerial()) return ShowTimedNotice(kOpenComFailed, kNoticeMs);
    }
    queryReady = 1;
    AwaitSteps({UpgradeReply::DeviceType});
    SendDeviceTypeQuery();
}

bool CFirmwarePage::TakesTcpReplies() const { return state_.TcpMode(); }

void CFirmwarePage::WriteMessage(const char* line) { AppendItemText(kMessages, line); }

void CFirmwarePage::WriteSentLog(const char* text) { AppendItemText(kSentLog, text); }

}  // namespace mc
