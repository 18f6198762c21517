#pragma once
// The program's own pages, run headless and driven through their controls as the operator
// drives them on screen: link chosen on the General page, Connect pressed, tabs opened
// through the main window so each page takes the link over. Matrix-ctl and every session
// of matrix-server drive the pages through it. It runs on the loop, network, serial ports
// it is given, so tests run it on the virtual clock; every wait is for an event (a control,
// a box, a frame) within a bound, checks the stop request, and a command ends in a typed
// Outcome.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/outcome.h"
#include "platform/poll_event_loop.h"
#include "platform/system_dialogs.h"
#include "program/program.h"

namespace mc::driver {

struct LinkChoice {
    enum class Kind { Serial, Tcp } kind = Kind::Serial;
    int comPort = 0;          // n of COMn
    std::string devicePath;   // --port /dev/...: opened as COM1 of a port map of its own
    std::string host;         // a name, a dotted IPv4 or an IPv6 address
    std::uint16_t port = 0;   // the switcher's TCP port
};

// A host name turned into the address it stands for; nullopt with `reason` when it is none.
using Resolver = std::function<std::optional<std::string>(const std::string& host, std::string& reason)>;

// The file chooser answered with the file the caller named; message boxes are remembered as
// the outcome they report.
class DriverDialogs final : public SystemDialogs {
public:
    void AnswerWith(std::string path) { file_ = std::move(path); }
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest&) override { return file_; }
    void ShowMessageBox(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> messages;

private:
    std::optional<std::string> file_;
};

// What a notice does to the command it ends. The one place where a driver may leave the
// window's timing: a single command, after which nothing runs, need not sit out its notice.
enum class NoticeWait {
    // The notice lasts its 1500 / 2500 ms on the loop's clock and what runs after it runs
    // when it closes, as in the window. Sessions (a shell, the server) drive the pages so.
    AsInWindow,
    // The command ends when its notice opens: every box's nested loop is left at once, and
    // the notice's close is left undone. For the one command of a process that then exits.
    EndsCommand,
};

class Driver final : private WindowObserver {
public:
    // `frameLog`: where every frame and link note goes as it passes (nullptr: nowhere);
    // `notes`: where the device a COM number opened is told otherwise (nullptr: nowhere).
    Driver(PollEventLoop& loop, Network& network, SerialPorts& ports, NoticeWait notices, Resolver resolve = {},
           std::FILE* frameLog = nullptr, std::FILE* notes = nullptr);
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // A command begins: the last one's notices and outcome are forgotten, and it has
    // `timeoutMs` (0: no bound of its own) to its outcome. A stop requested before stays.
    void BeginCommand(int timeoutMs);
    // The command's outcome so far: Done until something failed. A notice's outcome carries
    // the step waited for, or why the link failed, as its detail; a link held when the
    // command began and gone now makes it LinkLost.
    Outcome Result() const;
    // Result().Text(), for people.
    std::string Failure() const { return Result().Text(); }

    // Any thread: the command in flight and every later one end at once with Stopped. Every
    // nested loop of the boxes is left within one turn of the loop.
    void RequestStop();
    bool StopRequested() const { return stop_; }
    // Any thread: as RequestStop, for the command in flight only; the next BeginCommand
    // lets the exchange it left on the page end, then starts afresh (as after a command
    // that ran out of its bound). A read-back gives way so to a request.
    void StopCommand();

    // The General page connects over the chosen link: true at once when an earlier command
    // connected and the link is still held; a link lost since is connected again. False
    // with the outcome set when it does not connect.
    bool EnsureLink(const LinkChoice& link);
    // The link EnsureLink made is still there: the TCP peer has not gone, the serial port is
    // still open.
    bool LinkHeld();
    // The device has answered the General page (Connect's beep query) over the link made last.
    bool GeneralAnswered() const;
    // The device has answered anything since the command began.
    bool DeviceAnswered() const;
    // The tab chosen as the operator chooses it, and the page's take-over of the link awaited.
    // False, the command refused with the reason, when the main window kept the page shown.
    bool ShowTab(TabIndex tab);
    // What the command waits for, told with a failure that has no reason of its own:
    // "Time out! (the switch of input 2 to output C)".
    void SetStep(std::string step) { step_ = std::move(step); }

    // Runs the loop until `done` holds, a notice has ended the command, a stop is requested
    // or `timeoutMs` passed; true only when `done` held. Time running out fails the command
    // as TimedOut.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // As WaitFor, for a step the command goes on without: no failure when time runs out.
    void Settle(const std::function<bool()>& done, int timeoutMs);
    // The first notice was `text`, the page's own word that the operation succeeded: the
    // command is done. False, the outcome kept, for any other notice or none.
    bool SucceededWith(const std::string& text);
    const std::vector<std::string>& Notices() const { return notices_; }
    // The wait boxes closed so far: a page's sequence under its wait box has ended.
    int WaitBoxesClosed() const { return waitBoxesClosed_; }
    // The command failed with `kind` and the driver's words, unless it failed before.
    void Fail(OutcomeKind kind, std::string detail);
    // The command's own bound (BeginCommand's `timeoutMs`) ran out.
    bool OverTime() const { return overTime_; }
    // Who hears a notice the moment it decides the command's outcome (null: nobody), while
    // the notice still shows: a caller that answers someone need not wait for its close.
    using NoticeListener = std::function<void(const Outcome& outcome)>;
    void SetNoticeListener(NoticeListener listener) { noticeListener_ = std::move(listener); }
    // A notice opened, a stop was requested or the time ran out: the command ends.
    bool Ended() const { return !outcome_.Ok(); }
    // The configuring box showing one of `texts` ends the command as a notice does.
    void EndOnConfigText(std::vector<std::string> texts) { configEndings_ = std::move(texts); }

    PollEventLoop& Loop() { return loop_; }
    AppState& State() { return program_.state; }
    DriverDialogs& Dialogs() { return dialogs_; }
    CProtocolLog& Log() { return program_.log; }
    CGeneralPage& General() { return program_.general; }
    CEdidPage& Edid() { return program_.edid; }
    CMatrixPage& Matrix() { return program_.matrix; }
    CFirmwarePage& Firmware() { return program_.firmware; }
    CNetConfigDlg& NetConfig() { return program_.netConfig; }

private:
    bool Stopping() const;
    // A command stopped on its own or past its bound leaves its page's exchange running, as
    // the window would: it runs to its end, boxes and all, before the next command (within
    // that one's bound), so its notice is no outcome of the next.
    void FinishLeftWork();
    bool Connect(const LinkChoice& link);
    bool ChoosePort(const LinkChoice& link);
    // The notices so far and a box still showing one are no outcome of what comes next.
    void ForgetOpenNotice();
    // The loop run until `done`, `timeoutMs` or the command's own deadline; true when `done`.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    void ControlChanged(Window& window, int controlId, ControlChange change) override;
    void WindowShown(Window& window, bool visible) override;
    void NoticeOpened(const std::string& text);
    std::array<Window*, 7> Watched();

    PollEventLoop& loop_;
    SerialPorts& ports_;
    const NoticeWait noticeWait_;
    const Resolver resolve_;
    NoticeListener noticeListener_;
    DriverDialogs dialogs_;
    Program program_;
    std::FILE* notes_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopCommand_{false};
    Outcome outcome_;
    std::vector<std::string> notices_;
    std::vector<std::string> configEndings_;
    std::string linkFailure_;  // the reason the link layer gave for the last failed open or connect
    std::string step_;
    bool linked_ = false;
    bool linkedAtBegin_ = false;
    bool quitAsked_ = false;
    bool overTime_ = false;  // the command's own bound ran out
    bool leftWork_ = false;  // a page's exchange outlived the command that started it  // a notice or a stop asked the loop to leave its nested loops
    int waitBoxesClosed_ = 0;
    std::int64_t connectedAtMs_ = 0;  // when the last connect began
    std::int64_t commandAtMs_ = 0;    // when the command began
    int timeoutMs_ = 0;
    std::int64_t deadlineMs_ = 0;
};

// Picks the entry `text` of list `listId` as the operator picks it; false when it has none.
bool ChooseListEntry(Window& page, int listId, const std::string& text);

}  // namespace mc::driver
