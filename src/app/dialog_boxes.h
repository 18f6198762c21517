#pragma once
// The notice, the wait box and the configuring dialog: one instance each for the whole run,
// opened modally over the main window (nested loop), closed by timers and replies handled
// underneath. Texts and flags live in AppState.

#include <memory>
#include <string>
#include <string_view>

namespace mc {

class EventLoop;
struct AppState;
class CNoticeDlg;
class CWaitDlg;
class CConfigProgressDlg;

class DialogBoxes {
public:
    DialogBoxes(EventLoop& loop, AppState& state);
    ~DialogBoxes();

    // Notice: opens modally unless one is open (then only the stored text changes).
    void ShowNotice(std::string text);
    void CloseNotice();
    bool NoticeShows(std::string_view text) const;

    // Wait box: the caller stores waitText first; opens modally unless already open.
    void ShowWait();
    void SetWaitText(std::string text);
    void CloseWait();

    // Configuring dialog (main window only).
    void OpenConfig();
    void SetConfigText(std::string text);
    void SetConfigConfirmed();
    void CloseConfig();

    CNoticeDlg& Notice() { return *notice_; }
    CWaitDlg& Wait() { return *wait_; }
    CConfigProgressDlg& Config() { return *config_; }

private:
    EventLoop& loop_;
    AppState& state_;
    std::unique_ptr<CNoticeDlg> notice_;
    std::unique_ptr<CWaitDlg> wait_;
    std::unique_ptr<CConfigProgressDlg> config_;
};

}  // namespace mc
