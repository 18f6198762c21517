#pragma once
// Window: the base of the main window, every page and every dialog. It receives messages
// (numbers from kFirstUserMessage + 1), commands of its controls and timer ticks, all on the loop's
// thread, and owns the control table built from its dialog template.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/event_loop.h"

namespace mc {

// Command notification codes (OnCommand's second argument).
inline constexpr int kButtonClicked = 0;
inline constexpr int kListSelectionChanged = 1;
inline constexpr int kListTextEdited = 5;  // text typed into an editable drop-down list

class Window;

// The view's side: told of every state change so it can redraw.
class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void ControlChanged(Window& window, int controlId, ControlChange change) = 0;
    virtual void WindowShown(Window& window, bool visible) = 0;
};

class Window {
public:
    explicit Window(EventLoop& loop);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    EventLoop& Loop() const { return loop_; }
    WindowId Handle() const { return handle_; }

    // --- dispatch: called by the event loop, the view and tests -------------------------
    void Deliver(MessageId msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); }
    void DispatchTimer(int timerId) { OnTimer(timerId); }
    // A key press; true when the window swallowed it.
    bool DispatchKeyDown(int key) { return SwallowsKey(key); }

    // --- messages and timers --------------------------------------------------------------
    void Post(MessageId msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetTimer(int timerId, int intervalMs) { loop_.SetTimer(handle_, timerId, intervalMs); }
    void KillTimer(int timerId) { loop_.KillTimer(handle_, timerId); }
    bool TimerArmed(int timerId) const { return loop_.TimerArmed(handle_, timerId); }

    // --- creation and visibility ----------------------------------------------------------
    // Builds the control table and runs OnCreate. A second call does nothing.
    void Create(DialogTemplate dialogTemplate);
    bool IsCreated() const { return created_; }
    const DialogTemplate& Template() const { return template_; }
    void Show();
    void Hide();
    bool IsVisible() const { return visible_; }

    // --- modal use --------------------------------------------------------------------------
    // Shows the window and runs a nested loop until EndDialog (on this window).
    void DoModal();
    void EndDialog();
    bool InModal() const { return inModal_; }

    // --- controls ---------------------------------------------------------------------------
    bool HasItem(int id) const { return Find(id) != nullptr; }
    // Reading a control that is not in the template is a programming error: it aborts.
    const Control& Item(int id) const;
    // Every control, in template order.
    const std::vector<Control>& Items() const { return controls_; }

    void SetItemText(int id, std::string_view text);
    const std::string& ItemText(int id) const { return Item(id).text; }
    // Moves the caret to the end, scrolls it into view and inserts the text there. A text
    // kept by appending holds its newest kAppendedTextLimit characters: past the limit the
    // oldest lines go, so logs written for the whole run do not grow without end.
    void AppendItemText(int id, std::string_view text);
    static constexpr std::size_t kAppendedTextLimit = 32768;
    void CheckItem(int id, int state);
    bool IsChecked(int id) const { return Item(id).check == kChecked; }
    void EnableItem(int id, bool enabled);
    void ShowItem(int id, bool visible);
    void SetItemColors(int id, std::optional<Color> text, std::optional<Color> back);
    void SetItemIcon(int id, int icon);
    void SetItemTooltip(int id, std::string_view text);
    // Lists (drop-down and list box).
    void ListReset(int id);
    void ListAdd(int id, std::string_view text);
    void ListInsert(int id, int index, std::string_view text);  // -1 appends
    void ListDelete(int id, int index);
    void ListSelect(int id, int index);  // -1 clears; an index past the end clears too
    int ListCount(int id) const { return static_cast<int>(Item(id).items.size()); }
    int ListSelection(int id) const { return Item(id).selection; }
    // The text shown by a drop-down list: its selected entry; without one, what was typed
    // into an editable list, or empty.
    std::string ListText(int id) const;
    // Progress bars.
    void SetProgressRange(int id, int low, int high);
    void SetProgressPos(int id, int pos);

    // --- user input, from the view or a test -------------------------------------------------
    // A click: automatic check boxes and radio buttons change first, then OnCommand runs.
    // Clicks on disabled or hidden controls do nothing.
    void Click(int id);
    // The user accepted entry `index` of a list.
    void SelectItem(int id, int index);
    // The user typed `text` into an editable drop-down list: no entry is selected any more.
    void TypeListText(int id, std::string_view text);

    void SetObserver(WindowObserver* observer) { observer_ = observer; }
    WindowObserver* Observer() const { return observer_; }

protected:
    virtual void OnCreate() {}
    virtual void OnMessage(MessageId, WPARAM, LPARAM) {}
    virtual void OnCommand(int /*controlId*/, int /*code*/) {}
    virtual void OnTimer(int /*timerId*/) {}
    // Enter, Escape and Space are discarded by every window of the program but the About box.
    virtual bool SwallowsKey(int key) const { return key == kKeyReturn || key == kKeyEscape || key == kKeySpace; }

private:
    const Control* Find(int id) const;
    Control* Find(int id) { return const_cast<Control*>(std::as_const(*this).Find(id)); }
    Control& MutableItem(int id);
    void Changed(int id, ControlChange change);

    EventLoop& loop_;
    WindowId handle_;
    bool created_ = false;
    bool visible_ = false;
    bool inModal_ = false;
    DialogTemplate template_;
    // Pages look a control up on every byte they log, so the table is flat: the controls in
    // template order, and their places indexed by id from the template's lowest id (ids are
    // resource numbers, a few thousand at most, so the index stays small; -1 where no control
    // has the id).
    std::vector<Control> controls_;
    std::vector<int> placeOfId_;
    int lowestId_ = 0;
    WindowObserver* observer_ = nullptr;
};

}  // namespace mc
