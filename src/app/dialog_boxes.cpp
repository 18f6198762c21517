/*
 * Shows and closes the three modal boxes while keeping the notice's and wait box's texts and shown
 * flags in AppState. The flags prevent a second opening while a box's nested loop is still
 * running; the configuring dialog does without one here, as it keeps its own state.
 */
#include "app/dialog_boxes.h"

#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "app/wait_dlg.h"
#include "link/app_state.h"

namespace mc {

DialogBoxes::DialogBoxes(EventLoop& loop, AppState& state)
    : loop_(loop),
      state_(state),
      notice_(std::make_unique<CNoticeDlg>(loop)),
      wait_(std::make_unique<CWaitDlg>(loop)),
      config_(std::make_unique<CConfigProgressDlg>(loop)) {}

DialogBoxes::~DialogBoxes() = default;

void DialogBoxes::ShowNotice(std::string text) {
    state_.noticeText = std::move(text);
    if (state_.noticeShown) return;
    // Set before Open, which runs a nested loop: a ShowNotice arriving from a timer or reply
    // underneath must already see the notice as open.
    state_.noticeShown = 1;
    notice_->Open(state_.noticeText);
}

void DialogBoxes::CloseNotice() {
    state_.noticeShown = 0;
    notice_->Close();
}

bool DialogBoxes::NoticeShows(std::string_view text) const {
    return state_.noticeShown != 0 && state_.noticeText == text;
}

void DialogBoxes::ShowWait() {
    if (state_.waitShown) return;
    state_.waitShown = 1;
    wait_->Open(state_.waitText);
}

void DialogBoxes::SetWaitText(std::string text) {
    state_.waitText = std::move(text);
    wait_->SetText(state_.waitText);
}

void DialogBoxes::CloseWait() {
    state_.waitShown = 0;
    wait_->Close();
}

void DialogBoxes::OpenConfig() { config_->Open(); }
void DialogBoxes::SetConfigText(std::string text) { config_->SetText(text); }
void DialogBoxes::SetConfigConfirmed() { config_->SetConfirmed(); }
void DialogBoxes::CloseConfig() { config_->Close(); }

}  // namespace mc
