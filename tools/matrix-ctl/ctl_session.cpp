#include "ctl_session.h"

#include <algorithm>
#include <limits>

#include "app/box_dlg.h"
#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "app/notices.h"
#include "general/general_ids.h"
#include "link/link_notes.h"
#include "platform/port_map.h"

namespace mc::ctl {

namespace {

// Connect's own confirmation: the device answers the beep query that Connect sends.
constexpr int kConnectAnswerMs = 3000;
// The General page's check of the connect, 100 ms after Connect.
constexpr int kConnectCheckMs = 100;
// A tab's page takes up the link 150 ms after it is shown.
constexpr int kResumeMs = 1000;
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

}  // namespace

CtlSession::CtlSession(std::FILE* frameLog, std::FILE* notes)
    : network_(loop_),
      program_(loop_, network_, ports_, &dialogs_),
      notes_(notes),
      deadlineMs_(kNoDeadline) {
    SetLinkNoteListener([this, frameLog](const LinkNote& note) {
        if (note.failure) linkFailure_ = note.text;
        if (frameLog) program_.log.Note(note.text);
        else if (!note.failure && notes_)
            std::fprintf(notes_, "matrix-ctl: %s\n", note.text.c_str());
    });
    if (frameLog)
        program_.log.SetListener([frameLog](const ProtocolFrame& frame) {
            std::fprintf(frameLog, "%s\n", CProtocolLog::FrameLine(frame).c_str());
            std::fflush(frameLog);
        });
    // Headless: this session is the only one watching the windows' controls.
    for (Window* window : Watched()) window->SetObserver(this);
    program_.main.Open();
}

CtlSession::~CtlSession() {
    for (Window* window : Watched()) window->SetObserver(nullptr);
    program_.main.Close();
    SetLinkNoteListener(nullptr);
}

void CtlSession::BeginCommand(int timeoutMs) {
    // What came while no command ran (a peer that went away meanwhile) is no outcome of this one.
    loop_.RunReady();
    ForgetOpenNotice();
    configEndings_.clear();
    failure_.clear();
    linkFailure_.clear();
    step_.clear();
    dialogs_.messages.clear();
    timedOut_ = false;
    timeoutMs_ = timeoutMs;
    deadlineMs_ = timeoutMs > 0 ? loop_.NowMs() + timeoutMs : kNoDeadline;
}

void CtlSession::ForgetOpenNotice() {
    // Its close timer may still be running; left open, it would take the next notice of the
    // same text (a second "Copy successfully!") as no change at all.
    if (program_.state.noticeShown) program_.boxes.CloseNotice();
    notices_.clear();
    failure_.clear();
    linkFailure_.clear();
}

std::string CtlSession::Failure() const {
    const std::string& reason = linkFailure_.empty() ? step_ : linkFailure_;
    if (failure_.empty() || reason.empty() || timedOut_) return failure_;
    return failure_ + " (" + reason + ")";
}

std::array<Window*, 6> CtlSession::Watched() {
    Program& p = program_;
    return {&p.general, &p.edid, &p.matrix, &p.firmware, &p.boxes.Notice(), &p.boxes.Config()};
}

void CtlSession::ControlChanged(Window& window, int controlId, ControlChange change) {
    if (change != ControlChange::Text) return;
    if (&window == &program_.boxes.Config()) {
        const std::string& text = window.ItemText(controlId);
        for (const std::string& ending : configEndings_)
            if (text == ending) NoticeOpened(text);
        return;
    }
    // A notice opened again while it shows changes only its text.
    if (&window == &program_.boxes.Notice()) {
        if (window.IsVisible() && controlId == CBoxDlg::kTextId) NoticeOpened(window.ItemText(controlId));
        return;
    }
    program_.log.TextChanged(window, controlId);
}

void CtlSession::WindowShown(Window& window, bool visible) {
    if (visible && &window == &program_.boxes.Notice()) NoticeOpened(window.ItemText(CBoxDlg::kTextId));
}

void CtlSession::NoticeOpened(const std::string& text) {
    if (text.empty() || (!notices_.empty() && notices_.back() == text)) return;
    notices_.push_back(text);
    Fail(text);
    // The outcome is known: every nested loop of the boxes is left at once rather than
    // after the notice's own close timer.
    loop_.Quit(1);
}

bool CtlSession::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const std::int64_t left = std::max<std::int64_t>(deadlineMs_ - loop_.NowMs(), 0);
    const bool held = loop_.RunUntil([&] { return Ended() || done(); },
                                     static_cast<int>(std::min<std::int64_t>(timeoutMs, left)));
    if (!held && timeoutMs > left) {
        Fail("no outcome within " + std::to_string(timeoutMs_ / 1000) + " s (--timeout)");
        timedOut_ = true;
    }
    return held && !Ended();
}

bool CtlSession::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const bool held = RunUntil(done, timeoutMs);
    if (!held && !Ended()) Fail("no answer from the device");
    return held;
}

void CtlSession::Settle(const std::function<bool()>& done, int timeoutMs) { RunUntil(done, timeoutMs); }

bool CtlSession::GeneralAnswered() const {
    for (const ProtocolFrame& frame : program_.log.Frames())
        if (!frame.sent && frame.page == "General" && frame.timeMs >= connectedAtMs_) return true;
    return false;
}

bool CtlSession::LinkHeld() {
    const AppState& state = program_.state;
    if (linked_ && (state.TcpMode() ? state.tcpConnected == 0 : state.comOpen == 0)) linked_ = false;
    return linked_;
}

bool CtlSession::EnsureLink(const LinkChoice& link) {
    if (!LinkHeld()) linked_ = Connect(link);
    return linked_;
}

bool CtlSession::Connect(const LinkChoice& link) {
    connectedAtMs_ = loop_.NowMs();
    ShowTab(kTabGeneral);
    // A link lost under another page: the General page shown tells so in a notice of its own,
    // which is not the outcome of this connect.
    ForgetOpenNotice();
    if (link.kind == LinkChoice::Kind::Serial) {
        program_.general.Click(general::kSerialModeRadio);
        // The list shows the ports whose device exists; a named port it lacks cannot open.
        const std::string name = "COM" + std::to_string(link.comPort);
        if (!ChooseListEntry(program_.general, general::kPortList, name)) {
            const std::string device = link.devicePath.empty() ? PortDevicePath(link.comPort) : link.devicePath;
            SetStep(name + " (" + device + "): no such port on this machine");
            return Fail(kOpenComFailed), false;
        }
        program_.general.Click(general::kSerialConnect);
        if (Ended() || program_.state.comOpen != 1) return Fail(kOpenComFailed), false;
    } else {
        program_.general.Click(general::kTcpModeRadio);
        std::string reason;
        const std::optional<std::string> address = ResolveHost(link.host, reason);
        if (!address) {
            SetStep(reason);
            return Fail(kConnectFailed), false;
        }
        program_.state.devicePort = link.port;
        SetStep(AddressText(*address, link.port) + ": no connection within " + std::to_string(kConnectCheckMs) + " ms");
        program_.general.TypeListText(general::kIpList, *address);
        program_.general.Click(general::kTcpConnect);
        if (!WaitFor([&] { return program_.state.tcpLinkUp == 1; }, kConnectAnswerMs)) return false;
    }
    SetStep("");
    // As an operator waits for the beep box to show the device's state before going on: its
    // answer over this link, not one over a link lost before.
    Settle([&] { return GeneralAnswered(); }, kConnectAnswerMs);
    return !Ended();
}

void CtlSession::ShowTab(TabIndex tab) {
    if (program_.state.activePage == tab + 1) return;
    program_.main.MouseDown(CMainDlg::kTabLabelIds[tab]);
    Settle([&] { return !program_.main.ResumePending(); }, kResumeMs);
}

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
