#pragma once
// The configuring dialog of a network re-configuration: animates "Configuring . . .", and
// reports failure (or a confirmation) after 10 s unless the main window has put its own
// text in first; then closes itself 2 s later.

#include <cstdint>
#include <string_view>

#include "app/box_dlg.h"

namespace mc {

class CConfigProgressDlg : public CBoxDlg {
public:
    static const BoxLook kLook;

    static constexpr int kAnimationTimer = 1;  // 500 ms
    static constexpr int kTimeoutTimer = 3;    // 10000 ms, once
    static constexpr int kCloseTimer = 4;      // 2000 ms, once

    explicit CConfigProgressDlg(EventLoop& loop);

    // Clears the confirmation, shows "Configuring . . .", starts timers 1 and 3 and runs the
    // nested loop until closed. No effect while open.
    void Open();
    // Stops timers 1 and 3 and shows `text`.
    void SetText(std::string_view text);
    void SetConfirmed() { confirmed_ = true; }
    // No effect when not open.
    void Close();

    bool Confirmed() const { return confirmed_; }
    // 1..3, kept from one opening to the next.
    std::uint8_t AnimationStep() const { return step_; }

protected:
    void OnTimer(int timerId) override;

private:
    void Show(std::string_view text);

    std::uint8_t step_ = 1;
    bool confirmed_ = false;
};

}  // namespace mc
