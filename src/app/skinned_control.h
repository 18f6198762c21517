#pragma once
// A control of a window whose drawing the program owns (skinned button, segment display).
// It takes over one control id of its owner window; the view finds it by (window, id),
// reads its state and is told through the repaint handler when to draw it again.

#include <functional>

namespace mc {

class Window;

class SkinnedControl {
public:
    SkinnedControl() = default;
    virtual ~SkinnedControl();
    SkinnedControl(const SkinnedControl&) = delete;
    SkinnedControl& operator=(const SkinnedControl&) = delete;

    // Takes over control `controlId` of `owner`; a second call moves it.
    void SubclassDlgItem(int controlId, Window& owner);
    Window* Owner() const { return owner_; }
    int ControlId() const { return controlId_; }

    // The view's hook, run at every repaint the control asks for.
    void SetRepaintHandler(std::function<void()> handler) { repaint_ = std::move(handler); }
    // Repaints asked for since creation.
    int RepaintCount() const { return repaints_; }

    // The control that has taken over (owner, id), or nullptr.
    static SkinnedControl* FindAny(const Window& owner, int controlId);

protected:
    void Repaint();

private:
    void Detach();

    Window* owner_ = nullptr;
    int controlId_ = 0;
    int repaints_ = 0;
    std::function<void()> repaint_;
};

}  // namespace mc
