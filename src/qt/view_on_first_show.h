#pragma once
// Builds the view of a window the first time the window is shown: pages get their window
// when their tab is first chosen, and dialogs may never open at all.

#include <QPointer>
#include <functional>

#include "qt/window_view.h"

namespace mc {

class ViewOnFirstShow : public WindowObserver {
public:
    using Build = std::function<WindowView*(Window& window)>;

    // Builds at once when the window is already created and shown.
    ViewOnFirstShow(Window& window, Build build);
    ~ViewOnFirstShow() override;
    ViewOnFirstShow(const ViewOnFirstShow&) = delete;
    ViewOnFirstShow& operator=(const ViewOnFirstShow&) = delete;

    // The view, or null before the first show.
    WindowView* View() const { return view_.data(); }

    void ControlChanged(Window&, int, ControlChange) override {}
    void WindowShown(Window& window, bool visible) override;

private:
    void BuildView();

    Window& window_;
    Build build_;
    QPointer<WindowView> view_;
};

}  // namespace mc
