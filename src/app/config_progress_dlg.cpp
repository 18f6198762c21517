/*
 * Shows the progress of a configuration in a modal box driven by three timers. Opening starts a
 * 500 ms animation and a 10 s deadline; at the deadline the text turns to success or failure
 * according to confirmed_, and the box closes itself 2 s later. SetText stops both timers, so its
 * text stays until Close.
 */
#include "app/config_progress_dlg.h"

#include <array>

namespace mc {

const BoxLook CConfigProgressDlg::kLook{168, 55, Rect{1, 23, 167, 32}, 5, 5, 210, false, BoxPlacement::CentredOverMain};

namespace {

constexpr const char* kOpeningText = "Configuring . . .";
// The frame shown by timer 1 for each animation step, and the step that follows.
struct AnimationFrame {
    const char* text;
    std::uint8_t next;
};
// step_ counts from 1: step 1 shows two dots and leads to 2, which shows three, then 3 shows one
// and leads back to 1.
constexpr std::array<AnimationFrame, 3> kFrames{{
    {"Configuring . .  ", 2},
    {"Configuring . . .", 3},
    {"Configuring .    ", 1},
}};

}  // namespace

CConfigProgressDlg::CConfigProgressDlg(EventLoop& loop) : CBoxDlg(loop, 203, kLook) {}

void CConfigProgressDlg::Open() {
    if (IsOpen()) return;
    // A confirmation left from an earlier opening must not count for this one.
    confirmed_ = false;
    ShowText(kOpeningText);
    Record(TraceKind::ConfigOpened, kOpeningText);
    // Both timers are armed before RunBox, whose nested loop normally holds this call until the
    // box closes.
    SetTimer(kAnimationTimer, 500);
    SetTimer(kTimeoutTimer, 10000);
    RunBox();
}

void CConfigProgressDlg::SetText(std::string_view text) {
    KillTimer(kAnimationTimer);
    KillTimer(kTimeoutTimer);
    Show(text);
}

void CConfigProgressDlg::Close() {
    if (!IsOpen()) return;
    // Nothing of this opening may fire into a later one.
    KillTimer(kAnimationTimer);
    KillTimer(kTimeoutTimer);
    KillTimer(kCloseTimer);
    Record(TraceKind::ConfigClosed);
    EndBox();
}

void CConfigProgressDlg::Show(std::string_view text) {
    ShowText(text);
    if (IsOpen()) Record(TraceKind::ConfigText, text);
}

void CConfigProgressDlg::OnTimer(int timerId) {
    switch (timerId) {
        case kAnimationTimer: {
            const AnimationFrame& frame = kFrames[step_ - 1];
            step_ = frame.next;
            Show(frame.text);
            break;
        }
        case kTimeoutTimer:
            KillTimer(kAnimationTimer);
            KillTimer(kTimeoutTimer);
            if (confirmed_) {
                confirmed_ = false;
                Show("Matrix configuration completed successfully!");
            } else {
                Show("configure failed!");
            }
            SetTimer(kCloseTimer, 2000);
            break;
        case kCloseTimer:
            KillTimer(kCloseTimer);
            Close();
            break;
        default:
            break;
    }
}

}  // namespace mc
