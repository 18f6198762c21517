/*
 * Names are sought in two steps: the control listed directly before the target, then a scan of the
 * group boxes that enclose it. All of it works on the template's rectangles, and 0 means that no
 * name was found.
 */
#include "qt/control_labels.h"

#include <algorithm>

namespace mc {
namespace {

bool SameRowToTheLeft(const Rect& label, const Rect& control) {
    // Touching rows do not overlap: a label ending at 18 is not beside a control starting at 18.
    return label.top < control.bottom && control.top < label.bottom && label.right <= control.left;
}

bool Encloses(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

long Area(const Rect& r) {
    return static_cast<long>(r.Width()) * r.Height();
}

bool TakesNeighbourName(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::DropList ||
           kind == ControlKind::ListBox || kind == ControlKind::Progress;
}

}  // namespace

int NamingControl(const DialogTemplate& dialog, int controlId) {
    const auto& controls = dialog.controls;
    const auto it = std::find_if(controls.begin(), controls.end(),
                                 [&](const ControlTemplate& c) { return c.id == controlId; });
    if (it == controls.end() || !TakesNeighbourName(it->kind)) return 0;
    if (it != controls.begin()) {
        // Only the immediate predecessor counts, so the template's order matters; the check above
        // keeps `it - 1` inside the list.
        const ControlTemplate& before = *(it - 1);
        if (before.kind == ControlKind::Label && !before.caption.empty() &&
            SameRowToTheLeft(before.rect, it->rect))
            return before.id;
    }
    const ControlTemplate* group = nullptr;
    for (const ControlTemplate& c : controls) {
        if (c.kind != ControlKind::GroupBox || c.caption.empty() || !Encloses(c.rect, it->rect))
            continue;
        // Strictly smaller, so of equal areas the earlier group stays.
        if (!group || Area(c.rect) < Area(group->rect)) group = &c;
    }
    return group ? group->id : 0;
}

}  // namespace mc
