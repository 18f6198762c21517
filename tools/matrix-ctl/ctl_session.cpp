#include "ctl_session.h"

#include "app/box_dlg.h"
#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "general/general_ids.h"

namespace mc::ctl {

namespace {

// Connect's own confirmation: the device answers the beep query that Connect sends.
constexpr int kConnectAnswerMs = 3000;

}  // namespace

CCtlSession::CCtlSession(std::FILE* frameLog)
    : network_(loop_),
      boxes_(loop_, state_),
      ctx_{loop_, state_, network_, ports_, boxes_, 0, &dialogs_},
      general_(ctx_),
      edid_(ctx_),
      matrix_(ctx_),
      firmware_(ctx_),
      netConfig_(ctx_),
      main_(ctx_, general_, edid_, matrix_, firmware_),
      log_(loop_, state_) {
    log_.WatchPages(main_);
    if (frameLog)
        log_.SetListener([frameLog](const ProtocolFrame& frame) {
            std::fprintf(frameLog, "%s\n", CProtocolLog::FrameLine(frame).c_str());
            std::fflush(frameLog);
        });
    general_.SetConfigHandler([this] { netConfig_.Open(); });
    // Headless: this session is the only one watching the windows' controls.
    for (Window* window : Watched()) window->SetObserver(this);
    main_.Open();
}

CCtlSession::~CCtlSession() {
    for (Window* window : Watched()) window->SetObserver(nullptr);
    main_.Close();
}

std::array<Window*, 6> CCtlSession::Watched() {
    return {&general_, &edid_, &matrix_, &firmware_, &boxes_.Notice(), &boxes_.Config()};
}

void CCtlSession::ControlChanged(Window& window, int controlId, ControlChange change) {
    if (change != ControlChange::Text) return;
    if (&window == &boxes_.Config()) {
        const std::string& text = window.ItemText(controlId);
        for (const std::string& ending : configEndings_)
            if (text == ending) NoticeOpened(text);
        return;
    }
    // A notice opened again while it shows changes only its text.
    if (&window == &boxes_.Notice()) {
        if (window.IsVisible() && controlId == CBoxDlg::kTextId) NoticeOpened(window.ItemText(controlId));
        return;
    }
    log_.TextChanged(window, controlId);
}

void CCtlSession::WindowShown(Window& window, bool visible) {
    if (visible && &window == &boxes_.Notice()) NoticeOpened(window.ItemText(CBoxDlg::kTextId));
}

void CCtlSession::NoticeOpened(const std::string& text) {
    if (text.empty() || (!notices_.empty() && notices_.back() == text)) return;
    notices_.push_back(text);
    Fail(text);
    // The outcome is known: every nested loop of the boxes is left at once rather than
    // after the notice's own close timer.
    loop_.Quit(1);
}

bool CCtlSession::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const bool held = loop_.RunUntil([&] { return Ended() || done(); }, timeoutMs);
    if (Ended()) return false;
    if (!held) Fail("no answer from the device");
    return held;
}

void CCtlSession::Settle(const std::function<bool()>& done, int timeoutMs) {
    loop_.RunUntil([&] { return Ended() || done(); }, timeoutMs);
}

bool CCtlSession::GeneralAnswered() const {
    for (const ProtocolFrame& frame : log_.Frames())
        if (!frame.sent && frame.page == "General") return true;
    return false;
}

bool CCtlSession::Connect(const LinkChoice& link) {
    if (link.kind == LinkChoice::Kind::Serial) {
        general_.Click(general::kSerialModeRadio);
        // The list shows the ports whose device exists; a named port it lacks cannot open.
        if (!ChooseListEntry(general_, general::kPortList, "COM" + std::to_string(link.comPort)))
            return Fail("Open COM failed!"), false;
        general_.Click(general::kSerialConnect);
        if (Ended() || state_.comOpen != 1) return Fail("Open COM failed!"), false;
    } else {
        general_.Click(general::kTcpModeRadio);
        general_.TypeListText(general::kIpList, link.address);
        general_.Click(general::kTcpConnect);
        if (!WaitFor([&] { return state_.tcpLinkUp == 1; }, kConnectAnswerMs)) return false;
    }
    // As an operator waits for the beep box to show the device's state before going on.
    Settle([&] { return GeneralAnswered(); }, kConnectAnswerMs);
    return !Ended();
}

void CCtlSession::OpenTab(TabIndex tab) { main_.MouseDown(CMainDlg::kTabLabelIds[tab]); }

bool ChooseListEntry(Window& page, int listId, const std::string& text) {
    const std::vector<std::string>& items = page.Item(listId).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            if (page.ListSelection(listId) != static_cast<int>(i)) page.SelectItem(listId, static_cast<int>(i));
            return true;
        }
    return false;
}

}  // namespace mc::ctl
