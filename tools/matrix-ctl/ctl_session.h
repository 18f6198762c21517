#pragma once
// The program's own pages, built headless on the real event loop and driven through their
// controls as the operator drives them on screen: link chosen on the General page, Connect
// pressed, tabs opened through the main window so each page takes the link over. A command
// learns its outcome from the notices the pages open and from their controls.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/system_serial_ports.h"
#include "platform/system_network.h"
#include "platform/real_event_loop.h"
#include "platform/system_dialogs.h"
#include "program/program.h"

namespace mc::ctl {

struct LinkChoice {
    enum class Kind { Serial, Tcp } kind = Kind::Serial;
    int comPort = 0;          // n of COMn
    std::string devicePath;   // --port /dev/...: opened as COM1 of a port map of its own
    std::string host;         // a name, a dotted IPv4 or an IPv6 address
    std::uint16_t port = 0;   // the switcher's TCP port
};

// The file chooser answered with the file named on the command line; message boxes are
// remembered as the outcome they report.
class CommandLineDialogs final : public SystemDialogs {
public:
    void AnswerWith(std::string path) { file_ = std::move(path); }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest&) override { return file_; }
    void ShowMessageBox(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> messages;

private:
    std::optional<std::string> file_;
};

class CtlSession final : private WindowObserver {
public:
    // `frameLog`: where every frame and link note goes as it passes (nullptr: nowhere);
    // `notes`: where the device a COM number opened is told otherwise.
    CtlSession(std::FILE* frameLog, std::FILE* notes);
    ~CtlSession() override;

    // A command of the session begins: the last one's notices and failure are forgotten, and
    // it has `timeoutMs` (0: no bound of its own) to its outcome.
    void BeginCommand(int timeoutMs);
    // The General page connects over the chosen link: true at once when an earlier command
    // connected and the link is still held; a link lost since is connected again. False with
    // Failure() set when it does not connect.
    bool EnsureLink(const LinkChoice& link);
    // The link EnsureLink made is still there: the TCP peer has not gone, the serial port is
    // still open. A lost link is connected again by the next EnsureLink.
    bool LinkHeld();
    // The device has answered the General page (Connect's beep query) over the link made last.
    bool GeneralAnswered() const;
    // The tab chosen as the operator chooses it; returns once the page has taken up the link
    // (150 ms later), or at once when it is the tab shown.
    void ShowTab(TabIndex tab);
    // What the command waits for, told with a failure that has no reason of its own:
    // "Time out! (switch of input 2 to output C)".
    void SetStep(std::string step) { step_ = std::move(step); }

    // Runs the loop until `done` holds or a notice has ended the command; false when the
    // notice came first or `timeoutMs` passed (then Failure() says so).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // As WaitFor, for a step the command goes on without: no failure when time runs out.
    void Settle(const std::function<bool()>& done, int timeoutMs);
    // The first notice was `text`: the page's own word that the operation succeeded.
    bool NoticeWas(const std::string& text) const { return !notices_.empty() && notices_.front() == text; }

    // The notices opened so far, oldest first.
    const std::vector<std::string>& Notices() const { return notices_; }
    // The first notice, or the session's own words when the device never answered; then in
    // brackets why the link failed, or else the step: "Connect to Matrix failed!
    // (127.0.0.1:8000: connection refused)".
    std::string Failure() const;
    void Fail(std::string text) {
        if (failure_.empty()) failure_ = std::move(text);
    }
    // A notice opened (every box's nested loop has been left) or the time ran out: the
    // command ends.
    bool Ended() const { return !notices_.empty() || timedOut_; }
    // The configuring box showing one of `texts` ends the command as a notice does.
    void EndOnConfigText(std::vector<std::string> texts) { configEndings_ = std::move(texts); }

    // The loop the pages run on, for a caller that waits between commands (the server).
    RealEventLoop& Loop() { return loop_; }
    AppState& State() { return program_.state; }
    CommandLineDialogs& Dialogs() { return dialogs_; }
    CProtocolLog& Log() { return program_.log; }
    CGeneralPage& General() { return program_.general; }
    CEdidPage& Edid() { return program_.edid; }
    CMatrixPage& Matrix() { return program_.matrix; }
    CFirmwarePage& Firmware() { return program_.firmware; }
    CNetConfigDlg& NetConfig() { return program_.netConfig; }

private:
    bool Connect(const LinkChoice& link);
    // The notices so far and the box still showing one are no outcome of what comes next.
    void ForgetOpenNotice();
    // The loop run until `done`, `timeoutMs` or the command's own deadline; true when `done`.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    void ControlChanged(Window& window, int controlId, ControlChange change) override;
    void WindowShown(Window& window, bool visible) override;
    void NoticeOpened(const std::string& text);
    std::array<Window*, 6> Watched();

    RealEventLoop loop_;
    SystemNetwork network_;
    SystemSerialPorts ports_;
    CommandLineDialogs dialogs_;
    Program program_;
    std::FILE* notes_;
    std::vector<std::string> notices_;
    std::vector<std::string> configEndings_;
    std::string failure_;
    std::string linkFailure_;  // the reason the link layer gave for the last failed open or connect
    std::string step_;
    bool linked_ = false;
    std::int64_t connectedAtMs_ = 0;  // when the last connect began
    bool timedOut_ = false;
    int timeoutMs_ = 0;
    std::int64_t deadlineMs_ = 0;
};

// Picks the entry `text` of list `listId` as the operator picks it; false when it has none.
bool ChooseListEntry(Window& page, int listId, const std::string& text);

}  // namespace mc::ctl
