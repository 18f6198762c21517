#pragma once
// The controls model: each window owns a table of controls built from its dialog template.
// The core reads and writes control state; the view draws it and reports user input back.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace mc {

enum class ControlKind {
    PushButton,
    CheckBox,      // automatic: a click flips it before the command reaches the window
    PushLikeCheck, // automatic check box drawn as a push button
    RadioButton,   // automatic: a click checks it and unchecks the others of its group
    GroupBox,
    Label,         // static text
    Icon,          // static picture; Control::icon names the image
    Frame,         // plain framed static
    Edit,          // text box; multi-line ones serve as byte logs
    DropList,      // drop-down list
    ListBox,
    Progress,
};

// Template flags.
enum ControlFlag : std::uint32_t {
    CtlHidden = 1u << 0,
    CtlDisabled = 1u << 1,
    CtlGroupStart = 1u << 2,  // first radio button of a group
    CtlMultiline = 1u << 3,
    CtlReadOnly = 1u << 4,
    CtlCentered = 1u << 5,
    CtlBorder = 1u << 6,
    CtlEditable = 1u << 7,  // drop-down list that also takes typed text
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string caption;
    Rect rect;  // dialog units
    std::uint32_t flags = 0;
};

struct DialogTemplate {
    int resourceId = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::vector<ControlTemplate> controls;
};

inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    Rect rect;
    std::uint32_t flags = 0;

    std::string text;
    // Characters an appended text has lost from its front to the size limit (0 after
    // SetItemText), so a reader that counts what it has read keeps its place.
    std::size_t textDropped = 0;
    int check = kUnchecked;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items;
    int selection = -1;  // -1: none
    int rangeMin = 0, rangeMax = 100, position = 0;
    std::optional<Color> textColor, backColor;
    int icon = 0;  // image number, 0 none
    std::string tooltip;  // shown on hover, and read by screen readers as the description
};

// What changed in a control, for the view.
enum class ControlChange { Text, Check, Enabled, Visible, Items, Selection, Progress, Colors, Icon, Tooltip };

}  // namespace mc
