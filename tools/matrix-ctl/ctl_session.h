#pragma once
// The program's own pages, built headless on the real event loop and driven through their
// controls as the operator drives them on screen: link chosen on the General page, Connect
// pressed, tabs opened through the main window so each page takes the link over. A command
// learns its outcome from the notices the pages open and from their controls.

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/main_dlg.h"
#include "app/protocol_log.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_page.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"
#include "platform/system_dialogs.h"

namespace mc::ctl {

struct LinkChoice {
    enum class Kind { Serial, Tcp } kind = Kind::Serial;
    int comPort = 0;      // n of COMn
    std::string address;  // dotted IPv4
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

class CCtlSession final : private WindowObserver {
public:
    // `frameLog`: where every frame goes as it passes (nullptr: nowhere).
    explicit CCtlSession(std::FILE* frameLog);
    ~CCtlSession() override;

    // The General page connects over the chosen link; false with Failure() set when it does not.
    bool Connect(const LinkChoice& link);
    // The device has answered the General page (Connect's beep query) at least once.
    bool GeneralAnswered() const;
    // The tab chosen as the operator chooses it; the page resumes the link 150 ms later.
    void OpenTab(TabIndex tab);

    // Runs the loop until `done` holds or a notice has ended the command; false when the
    // notice came first or `timeoutMs` passed (then Failure() says so).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // As WaitFor, for a step the command goes on without: no failure when time runs out.
    void Settle(const std::function<bool()>& done, int timeoutMs);
    // The first notice was `text`: the page's own word that the operation succeeded.
    bool NoticeWas(const std::string& text) const { return !notices_.empty() && notices_.front() == text; }

    // The notices opened so far, oldest first.
    const std::vector<std::string>& Notices() const { return notices_; }
    // The first notice, or the session's own words when the device never answered.
    const std::string& Failure() const { return failure_; }
    void Fail(std::string text) {
        if (failure_.empty()) failure_ = std::move(text);
    }
    // A notice opened: every box's nested loop has been left and the command ends.
    bool Ended() const { return !notices_.empty(); }
    // The configuring box showing one of `texts` ends the command as a notice does.
    void EndOnConfigText(std::vector<std::string> texts) { configEndings_ = std::move(texts); }

    AppState& State() { return state_; }
    CommandLineDialogs& Dialogs() { return dialogs_; }
    CProtocolLog& Log() { return log_; }
    CGeneralPage& General() { return general_; }
    CEdidPage& Edid() { return edid_; }
    CMatrixPage& Matrix() { return matrix_; }
    CFirmwarePage& Firmware() { return firmware_; }
    CNetConfigDlg& NetConfig() { return netConfig_; }

private:
    void ControlChanged(Window& window, int controlId, ControlChange change) override;
    void WindowShown(Window& window, bool visible) override;
    void NoticeOpened(const std::string& text);
    std::array<Window*, 6> Watched();

    RealEventLoop loop_;
    AppState state_;
    PosixNetwork network_;
    PosixSerialPorts ports_;
    DialogBoxes boxes_;
    CommandLineDialogs dialogs_;
    AppContext ctx_;
    CGeneralPage general_;
    CEdidPage edid_;
    CMatrixPage matrix_;
    CFirmwarePage firmware_;
    CNetConfigDlg netConfig_;
    CMainDlg main_;
    CProtocolLog log_;
    std::vector<std::string> notices_;
    std::vector<std::string> configEndings_;
    std::string failure_;
};

// Picks the entry `text` of list `listId` as the operator picks it; false when it has none.
bool ChooseListEntry(Window& page, int listId, const std::string& text);

}  // namespace mc::ctl
