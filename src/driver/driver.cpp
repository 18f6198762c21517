#include "driver/driver.h"

#include <algorithm>
#include <limits>

#include "app/box_dlg.h"
#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "app/notices.h"
#include "app/wait_dlg.h"
#include "general/general_ids.h"
#include "link/link_notes.h"
#include "platform/port_map.h"

namespace mc::driver {

namespace {

// Connect's own confirmation: the device answers the beep query that Connect sends.
constexpr int kConnectAnswerMs = 3000;
// The General page's check of the connect, 100 ms after Connect.
constexpr int kConnectCheckMs = 100;
// A tab's page takes up the link 150 ms after it is shown.
constexpr int kResumeMs = 1000;
// A port that has come back is listed at the page's next listing: within its settle time
// after the system told, or its polling period.
constexpr int kPortListedMs = 3000;
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
constexpr int kQuitCode = 1;
// The longest exchange a page runs on after the command that started it was stopped or ran
// out of its bound: a status sequence or a read-back with every query asked again and
// given up.
constexpr int kLeftWorkMs = 60'000;

// The notices every page shows alike, as the outcome they stand for; any other notice a
// command did not ask for is the page refusing.
struct NoticeKind {
    const char* text;
    OutcomeKind kind;
};
constexpr NoticeKind kNoticeKinds[] = {
    {kTimeOut, OutcomeKind::TimedOut},
    {kConnectFailed, OutcomeKind::NoLink},
    {kOpenComFailed, OutcomeKind::NoLink},
    {kStandby, OutcomeKind::Standby},
};

OutcomeKind KindOfNotice(const std::string& text) {
    for (const NoticeKind& row : kNoticeKinds)
        if (text == row.text) return row.kind;
    return OutcomeKind::Refused;
}

}  // namespace

Driver::Driver(PollEventLoop& loop, Network& network, SerialPorts& ports, NoticeWait notices, Resolver resolve,
               std::FILE* frameLog, std::FILE* notes)
    : loop_(loop),
      ports_(ports),
      noticeWait_(notices),
      resolve_(std::move(resolve)),
      program_(loop, network, ports, &dialogs_),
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
    // Headless: this driver is the only one watching the windows' controls.
    for (Window* window : Watched()) window->SetObserver(this);
    program_.main.Open();
}

Driver::~Driver() {
    for (Window* window : Watched()) window->SetObserver(nullptr);
    program_.main.Close();
    SetLinkNoteListener(nullptr);
}

void Driver::BeginCommand(int timeoutMs) {
    if (stopCommand_.exchange(false)) {
        loop_.TakeQuit();
        leftWork_ = true;
    }
    timeoutMs_ = timeoutMs;
    deadlineMs_ = timeoutMs > 0 ? loop_.NowMs() + timeoutMs : kNoDeadline;
    if (leftWork_) FinishLeftWork();
    // What came while no command ran (a peer that went away meanwhile) is no outcome of this one.
    loop_.RunReady();
    ForgetOpenNotice();
    configEndings_.clear();
    step_.clear();
    dialogs_.messages.clear();
    linkedAtBegin_ = LinkHeld();
    commandAtMs_ = loop_.NowMs();
    if (stop_) outcome_ = {OutcomeKind::Stopped, "", "stopped"};
}

void Driver::RequestStop() {
    stop_ = true;
    // Leaves every nested loop of the boxes; the wait around them sees the request.
    loop_.Quit(kQuitCode);
}

void Driver::FinishLeftWork() {
    Program& p = program_;
    const std::int64_t left = std::max<std::int64_t>(deadlineMs_ - loop_.NowMs(), 0);
    leftWork_ = !loop_.RunUntil(
        [&] {
            return stop_ || (!p.boxes.Notice().IsOpen() && !p.boxes.Wait().IsOpen() && p.general.StatusRunning() == 0 &&
                             p.matrix.matrixBusy == 0 && !p.edid.Busy() && p.firmware.upgradeRunning == 0);
        },
        std::min<std::int64_t>(kLeftWorkMs, left));
}

void Driver::StopCommand() {
    stopCommand_ = true;
    loop_.Quit(kQuitCode);
}

bool Driver::Stopping() const { return stop_ || stopCommand_; }

void Driver::ForgetOpenNotice() {
    // Its close timer may still be running; left open, it would take the next notice of the
    // same text (a second "Copy successfully!") as no change at all.
    if (program_.state.noticeShown) program_.boxes.CloseNotice();
    notices_.clear();
    outcome_ = {};
    linkFailure_.clear();
    overTime_ = false;
}

Outcome Driver::Result() const {
    Outcome result = outcome_;
    if (result.Ok() || result.kind == OutcomeKind::Stopped) return result;
    const std::string& reason = linkFailure_.empty() ? step_ : linkFailure_;
    if (!reason.empty() && !overTime_) result.detail += (result.detail.empty() ? "" : " (") + reason +
                                                        (result.detail.empty() ? "" : ")");
    const AppState& state = program_.state;
    const bool held = state.TcpMode() ? state.tcpConnected != 0 : state.comOpen != 0;
    if (linkedAtBegin_ && !held && result.kind != OutcomeKind::Standby) result.kind = OutcomeKind::LinkLost;
    return result;
}

void Driver::Fail(OutcomeKind kind, std::string detail) {
    if (!outcome_.Ok()) return;
    outcome_.kind = kind;
    outcome_.detail = std::move(detail);
}

bool Driver::SucceededWith(const std::string& text) {
    if (notices_.empty() || notices_.front() != text || outcome_.kind == OutcomeKind::Stopped) return false;
    outcome_ = {};
    return true;
}

std::array<Window*, 7> Driver::Watched() {
    Program& p = program_;
    return {&p.general, &p.edid, &p.matrix, &p.firmware, &p.boxes.Notice(), &p.boxes.Config(), &p.boxes.Wait()};
}

void Driver::ControlChanged(Window& window, int controlId, ControlChange change) {
    if (change != ControlChange::Text) return;
    if (&window == &program_.boxes.Config()) {
        const std::string& text = window.ItemText(controlId);
        for (const std::string& ending : configEndings_)
            if (text == ending) NoticeOpened(text);
        return;
    }
    if (&window == &program_.boxes.Wait()) return;
    // A notice opened again while it shows changes only its text.
    if (&window == &program_.boxes.Notice()) {
        if (window.IsVisible() && controlId == CBoxDlg::kTextId) NoticeOpened(window.ItemText(controlId));
        return;
    }
    program_.log.TextChanged(window, controlId);
}

void Driver::WindowShown(Window& window, bool visible) {
    if (visible && &window == &program_.boxes.Notice()) NoticeOpened(window.ItemText(CBoxDlg::kTextId));
    if (!visible && &window == &program_.boxes.Wait()) ++waitBoxesClosed_;
}

void Driver::NoticeOpened(const std::string& text) {
    if (text.empty() || (!notices_.empty() && notices_.back() == text)) return;
    notices_.push_back(text);
    if (outcome_.Ok()) {
        outcome_.kind = KindOfNotice(text);
        outcome_.notice = text;
        if (noticeListener_) noticeListener_(Result());
    }
    if (noticeWait_ == NoticeWait::EndsCommand) {
        quitAsked_ = true;
        loop_.Quit(kQuitCode);
    }
}

bool Driver::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const std::int64_t left = std::max<std::int64_t>(deadlineMs_ - loop_.NowMs(), 0);
    const bool held =
        loop_.RunUntil([&] { return Ended() || Stopping() || done(); }, std::min<std::int64_t>(timeoutMs, left));
    // Every nested loop the quit was for has ended: later boxes are modal again.
    if (quitAsked_ || Stopping()) {
        loop_.TakeQuit();
        quitAsked_ = false;
    }
    if (Stopping()) {
        outcome_ = {OutcomeKind::Stopped, "", "stopped"};
        return false;
    }
    if (!held && timeoutMs > left) {
        Fail(OutcomeKind::TimedOut, "no outcome within " + std::to_string(timeoutMs_ / 1000) + " s (--timeout)");
        overTime_ = true;
        leftWork_ = true;  // the page's exchange goes on past the command's bound
    }
    return held && !Ended();
}

bool Driver::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const bool held = RunUntil(done, timeoutMs);
    if (!held && !Ended()) Fail(OutcomeKind::TimedOut, "no answer from the device");
    return held;
}

void Driver::Settle(const std::function<bool()>& done, int timeoutMs) { RunUntil(done, timeoutMs); }

bool Driver::GeneralAnswered() const {
    for (const ProtocolFrame& frame : program_.log.Frames())
        if (!frame.sent && frame.page == "General" && frame.timeMs >= connectedAtMs_) return true;
    return false;
}

bool Driver::DeviceAnswered() const {
    const auto& frames = program_.log.Frames();
    for (auto frame = frames.rbegin(); frame != frames.rend() && frame->timeMs >= commandAtMs_; ++frame)
        if (!frame->sent && frame->note.empty()) return true;
    return false;
}

bool Driver::LinkHeld() {
    const AppState& state = program_.state;
    if (linked_ && (state.TcpMode() ? state.tcpConnected == 0 : state.comOpen == 0)) linked_ = false;
    return linked_;
}

bool Driver::EnsureLink(const LinkChoice& link) {
    if (Ended()) return false;
    if (!LinkHeld()) linked_ = Connect(link);
    return linked_;
}

bool Driver::ChoosePort(const LinkChoice& link) {
    const std::string name = "COM" + std::to_string(link.comPort);
    CGeneralPage& page = program_.general;
    // A port that has come back is listed at the page's next listing, however soon this
    // command came after it was lost.
    if (!ChooseListEntry(page, general::kPortList, name) && ports_.PortPresent(link.comPort))
        Settle([&] { return ChooseListEntry(page, general::kPortList, name); }, kPortListedMs);
    if (Ended() || ChooseListEntry(page, general::kPortList, name)) return !Ended();
    const std::string device = link.devicePath.empty() ? PortDevicePath(link.comPort) : link.devicePath;
    SetStep(name + " (" + device + "): no such port on this machine");
    outcome_ = {OutcomeKind::NoLink, kOpenComFailed, ""};
    return false;
}

bool Driver::Connect(const LinkChoice& link) {
    connectedAtMs_ = loop_.NowMs();
    const bool shown = ShowTab(kTabGeneral);
    if (!shown && program_.state.activePage != kTabGeneral + 1) return false;
    // A link lost under another page: the General page shown tells so in a notice of its own,
    // which is not the outcome of this connect.
    ForgetOpenNotice();
    if (link.kind == LinkChoice::Kind::Serial) {
        program_.general.Click(general::kSerialModeRadio);
        if (!ChoosePort(link)) return false;
        program_.general.Click(general::kSerialConnect);
        if (Ended()) return false;
        if (program_.state.comOpen != 1) return outcome_ = {OutcomeKind::NoLink, kOpenComFailed, ""}, false;
    } else {
        program_.general.Click(general::kTcpModeRadio);
        std::string reason;
        const std::optional<std::string> address = resolve_ ? resolve_(link.host, reason) : link.host;
        if (!address) {
            SetStep(reason);
            return outcome_ = {OutcomeKind::NoLink, kConnectFailed, ""}, false;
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

bool Driver::ShowTab(TabIndex tab) {
    if (Ended()) return false;
    if (program_.state.activePage == tab + 1) return true;
    program_.main.MouseDown(CMainDlg::kTabLabelIds[tab]);
    // The main window keeps its page while another page's exchange runs: nothing of the
    // page asked for may be read then, it was never shown.
    if (program_.state.activePage != tab + 1) {
        Fail(OutcomeKind::Refused, "the main window did not change its page: another page's exchange is running");
        return false;
    }
    Settle([&] { return !program_.main.ResumePending(); }, kResumeMs);
    return !Ended();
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

}  // namespace mc::driver
