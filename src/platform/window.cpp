#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mc {

// The loop gets a reference to this object and the destructor hands the handle back, so the loop
// must outlive the window.
Window::Window(EventLoop& loop) : loop_(loop), handle_(loop.RegisterWindow(*this)) {}

Window::~Window() { loop_.UnregisterWindow(handle_); }

void Window::Post(MessageId msg, WPARAM wParam, LPARAM lParam) {
    loop_.Post(handle_, msg, wParam, lParam);
}

void Window::Create(DialogTemplate dialogTemplate) {
    if (created_) return;
    template_ = std::move(dialogTemplate);
    if (!template_.controls.empty()) {
        const auto [lowest, highest] = std::minmax_element(
            template_.controls.begin(), template_.controls.end(),
            [](const ControlTemplate& a, const ControlTemplate& b) { return a.id < b.id; });
        lowestId_ = lowest->id;
        // One slot for each id from lowest to highest: ids 1000, 1001 and 1005 make six slots,
        // three of which stay -1.
        placeOfId_.assign(static_cast<std::size_t>(highest->id - lowest->id) + 1, -1);
    }
    controls_.reserve(template_.controls.size());
    for (const ControlTemplate& t : template_.controls) {
        Control c;
        c.id = t.id;
        c.kind = t.kind;
        c.rect = t.rect;
        c.flags = t.flags;
        c.text = t.caption;
        c.visible = (t.flags & CtlHidden) == 0;
        c.enabled = (t.flags & CtlDisabled) == 0;
        // An id given twice names one control, made from its last entry.
        if (Control* earlier = Find(t.id)) {
            *earlier = std::move(c);
            continue;
        }
        // The size before push_back is the index the control is about to get.
        placeOfId_[static_cast<std::size_t>(t.id - lowestId_)] = static_cast<int>(controls_.size());
        controls_.push_back(std::move(c));
    }
    // Set before OnCreate, so a Create called from there returns at once. From here on controls_
    // neither grows nor shrinks, which keeps references to its controls valid while observers and
    // handlers run.
    created_ = true;
    OnCreate();
}

void Window::Show() {
    if (visible_) return;
    visible_ = true;
    if (observer_) observer_->WindowShown(*this, true);
}

void Window::Hide() {
    if (!visible_) return;
    visible_ = false;
    if (observer_) observer_->WindowShown(*this, false);
}

void Window::DoModal() {
    if (inModal_) return;
    // Must be set before RunModal: EndDialog does nothing while it is false. It also makes a
    // nested DoModal on the same window return at once.
    inModal_ = true;
    Show();
    loop_.RunModal(*this);
    // Cleared before Hide, so an observer told of the hiding already finds the window out of its
    // modal state.
    inModal_ = false;
    Hide();
}

void Window::EndDialog() {
    if (!inModal_) return;
    loop_.EndModal(*this);
}

const Control* Window::Find(int id) const {
    // The subtraction is unsigned, so one comparison covers both ends: with a lowest id of 1000,
    // id 998 wraps to a huge slot and fails the size check. Before Create, or with an empty
    // template, the index has no slots and every id gives null.
    const std::size_t slot = static_cast<std::size_t>(id) - static_cast<std::size_t>(lowestId_);
    if (slot >= placeOfId_.size() || placeOfId_[slot] < 0) return nullptr;
    return &controls_[static_cast<std::size_t>(placeOfId_[slot])];
}

const Control& Window::Item(int id) const {
    const Control* c = Find(id);
    if (!c) {
        std::fprintf(stderr, "window %d has no control %d\n", template_.resourceId, id);
        std::abort();
    }
    return *c;
}

// Reuses the lookup and the abort of Item. Casting const away is allowed because this method is
// non-const and the control belongs to this window.
Control& Window::MutableItem(int id) { return const_cast<Control&>(Item(id)); }

void Window::Changed(int id, ControlChange change) {
    if (observer_) observer_->ControlChanged(*this, id, change);
}

void Window::SetItemText(int id, std::string_view text) {
    Control& c = MutableItem(id);
    if (c.text == text) return;
    c.text = text;
    // textDropped counts what appending cut from the current text, so a new text starts it at
    // zero.
    c.textDropped = 0;
    Changed(id, ControlChange::Text);
}

void Window::AppendItemText(int id, std::string_view text) {
    if (text.empty()) return;
    Control& c = MutableItem(id);
    c.text += text;
    if (c.text.size() > kAppendedTextLimit) {
        // Drop down to three quarters of the limit, at a line start where there is one.
        std::size_t cut = c.text.size() - kAppendedTextLimit * 3 / 4;
        // With 32769 characters the cut starts at 8193, which leaves 24576. A line end found at
        // 9000 moves it to 9001, so the text begins with a whole line. With no line end from there
        // on, the cut stays where it is, inside a line.
        if (const std::size_t lineEnd = c.text.find('\n', cut); lineEnd != std::string::npos) cut = lineEnd + 1;
        c.text.erase(0, cut);
        // Adds up over successive cuts: dropped plus kept length is the position in the whole text
        // since it was last set.
        c.textDropped += cut;
    }
    Changed(id, ControlChange::Text);
}

void Window::CheckItem(int id, int state) {
    Control& c = MutableItem(id);
    if (c.check == state) return;
    c.check = state;
    Changed(id, ControlChange::Check);
}

void Window::EnableItem(int id, bool enabled) {
    Control& c = MutableItem(id);
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    Changed(id, ControlChange::Enabled);
}

void Window::ShowItem(int id, bool visible) {
    Control& c = MutableItem(id);
    if (c.visible == visible) return;
    c.visible = visible;
    Changed(id, ControlChange::Visible);
}

void Window::SetItemColors(int id, std::optional<Color> text, std::optional<Color> back) {
    Control& c = MutableItem(id);
    if (c.textColor == text && c.backColor == back) return;
    c.textColor = text;
    c.backColor = back;
    Changed(id, ControlChange::Colors);
}

void Window::SetItemIcon(int id, int icon) {
    Control& c = MutableItem(id);
    if (c.icon == icon) return;
    c.icon = icon;
    Changed(id, ControlChange::Icon);
}

void Window::SetItemTooltip(int id, std::string_view text) {
    Control& c = MutableItem(id);
    if (c.tooltip == text) return;
    c.tooltip = text;
    Changed(id, ControlChange::Tooltip);
}

void Window::ListReset(int id) {
    Control& c = MutableItem(id);
    c.items.clear();
    c.selection = -1;
    if ((c.flags & CtlEditable) != 0) c.text.clear();
    Changed(id, ControlChange::Items);
}

void Window::ListAdd(int id, std::string_view text) { ListInsert(id, -1, text); }

void Window::ListInsert(int id, int index, std::string_view text) {
    Control& c = MutableItem(id);
    const int count = static_cast<int>(c.items.size());
    if (index < 0 || index > count) index = count;
    c.items.insert(c.items.begin() + index, std::string(text));
    // The selection follows its entry: inserting at 1 while 2 is selected makes it 3. No selection
    // (-1) stays as it is, since index is at least 0 here. Only Items is reported, so an observer
    // must read the selection again on that change.
    if (c.selection >= index) ++c.selection;
    Changed(id, ControlChange::Items);
}

void Window::ListDelete(int id, int index) {
    Control& c = MutableItem(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) return;
    c.items.erase(c.items.begin() + index);
    // Deleting the selected entry clears the selection; deleting one before it moves it up, from 3
    // to 2. As in ListInsert, Items alone reports this.
    if (c.selection == index) c.selection = -1;
    else if (c.selection > index) --c.selection;
    Changed(id, ControlChange::Items);
}

void Window::ListSelect(int id, int index) {
    Control& c = MutableItem(id);
    if (index < 0 || index >= static_cast<int>(c.items.size())) index = -1;
    if (c.selection == index) return;
    c.selection = index;
    Changed(id, ControlChange::Selection);
    if ((c.flags & CtlEditable) != 0) {
        // An editable list keeps its shown text apart from its entries, so the chosen entry is
        // copied over, or the text emptied when the selection is cleared.
        c.text = index >= 0 ? c.items[index] : std::string();
        Changed(id, ControlChange::Text);
    }
}

std::string Window::ListText(int id) const {
    const Control& c = Item(id);
    if (c.selection < 0 || c.selection >= static_cast<int>(c.items.size()))
        return (c.flags & CtlEditable) != 0 ? c.text : std::string();
    return c.items[c.selection];
}

void Window::SetProgressRange(int id, int low, int high) {
    Control& c = MutableItem(id);
    c.rangeMin = low;
    c.rangeMax = high;
    Changed(id, ControlChange::Progress);
}

void Window::SetProgressPos(int id, int pos) {
    Control& c = MutableItem(id);
    if (c.position == pos) return;
    c.position = pos;
    Changed(id, ControlChange::Progress);
}

void Window::Click(int id) {
    const Control* found = Find(id);
    if (!found) return;
    const Control& c = *found;
    if (!c.enabled || !c.visible) return;
    switch (c.kind) {
        case ControlKind::CheckBox:
        case ControlKind::PushLikeCheck:
            CheckItem(id, c.check == kChecked ? kUnchecked : kChecked);
            break;
        case ControlKind::RadioButton: {
            // Uncheck the other radio buttons of the same group: the run of radio buttons in
            // template order that starts at a CtlGroupStart, whatever other controls lie between.
            const auto isRadio = [](const Control& other) { return other.kind == ControlKind::RadioButton; };
            const auto startsGroup = [&](const Control& other) { return isRadio(other) && (other.flags & CtlGroupStart) != 0; };
            const auto mine = controls_.begin() + (found - controls_.data());
            const auto myGroup = std::count_if(controls_.begin(), mine + 1, startsGroup);
            std::ptrdiff_t group = 0;
            for (const Control& other : controls_) {
                if (startsGroup(other)) ++group;
                if (isRadio(other) && group == myGroup && other.id != id) CheckItem(other.id, kUnchecked);
            }
            CheckItem(id, kChecked);
            break;
        }
        default:
            break;
    }
    OnCommand(id, kButtonClicked);
}

void Window::SelectItem(int id, int index) {
    const Control* c = Find(id);
    if (!c || !c->enabled) return;
    ListSelect(id, index);
    OnCommand(id, kListSelectionChanged);
}

void Window::TypeListText(int id, std::string_view text) {
    Control* found = Find(id);
    if (!found || !found->enabled || (found->flags & CtlEditable) == 0) return;
    Control& c = *found;
    if (c.selection != -1) {
        c.selection = -1;
        Changed(id, ControlChange::Selection);
    }
    c.text = text;
    Changed(id, ControlChange::Text);
    OnCommand(id, kListTextEdited);
}

}  // namespace mc
