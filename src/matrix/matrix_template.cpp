/*
 * Builds the Matrix page's dialog template from the output table, once, and hands out the same
 * object afterwards. AddOutput places each output's controls relative to its group's corner, so
 * moving a group moves everything in it. BuildTemplate then appends the hidden log controls.
 */
#include "matrix/matrix_template.h"

#include <string>

#include "matrix/matrix_ids.h"
#include "matrix/output_table.h"

namespace mc::matrix {

namespace {

using K = ControlKind;

constexpr int kGroupWidth = 137;
// Leaves 6 between groups; the fourth one ends at 6 + 3 * 143 + 137 = 572, within the page width
// of 580.
constexpr int kGroupPitch = 143;
constexpr int kButtonWidth = 28;
constexpr int kButtonPitch = 31;
constexpr int kRowHeight = 22;
constexpr int kGroupHeight = 142;
constexpr int kSecondRowTop = 156;  // outputs E-H, below the area the page shows

// One output's group: the display on top, inputs 1-4 in one row, inputs 5-8 below them.
// The 4x4 layout shows A-D with their previous/next pair where inputs 6 and 7 would be;
// E-H keep the pair in a row of its own.
void AddOutput(std::vector<ControlTemplate>& c, const OutputRow& out) {
    const int index = out.number - 1;
    const bool shown = out.number <= kShownPorts;
    // Four groups to a row: output F has index 5, so it takes column 1 and starts at 6 + 143 =
    // 149.
    const int left = 6 + kGroupPitch * (index % kShownPorts);
    const int top = (shown ? 6 : kSecondRowTop);
    const std::uint32_t hidden = shown ? 0u : CtlHidden;
    // Cell of the button grid, both indexes from 0: for output A, row 1 and column 2 start at x
    // 76, y 110.
    const auto button = [&](int row, int column) {
        const int x = left + 8 + kButtonPitch * column;
        const int y = top + 74 + (kRowHeight + 8) * row;
        return Rect{x, y, x + kButtonWidth, y + kRowHeight};
    };
    c.push_back({out.groupBox, K::GroupBox, out.caption, {left, top, left + kGroupWidth, top + kGroupHeight}, hidden});
    c.push_back({out.display, K::Label, "1", {left + 34, top + 16, left + 103, top + 60}, hidden | CtlCentered});
    for (int n = 1; n <= kInputCount; ++n) {
        // Inputs 5-8 are hidden for every output; 1-4 follow their group.
        const std::uint32_t flags = n > kShownPorts ? CtlHidden : hidden;
        c.push_back({out.inputs[n - 1], K::PushLikeCheck, std::to_string(n), button((n - 1) / 4, (n - 1) % 4), flags});
    }
    // On A-D the pair shares its cells with the hidden buttons of inputs 6 and 7, so showing those
    // means moving the pair.
    const int pairRow = shown ? 1 : 2;
    c.push_back({out.previous, K::PushButton, "", button(pairRow, 1), hidden});
    c.push_back({out.next, K::PushButton, "", button(pairRow, 2), hidden});
}

DialogTemplate BuildTemplate() {
    DialogTemplate t;
    t.resourceId = kResourceId;
    t.width = 580;
    t.height = 261;
    for (const OutputRow& out : kOutputs) AddOutput(t.controls, out);
    // These lie at 420 and lower, beyond the page height of 261.
    const std::vector<ControlTemplate> logs = {
        {kReceivedGroup, K::GroupBox, "接收命令", {6, 420, 284, 510}, CtlHidden},
        {kReceivedLog, K::Edit, "", {12, 432, 278, 504}, CtlHidden | CtlMultiline | CtlReadOnly},
        {kSentGroup, K::GroupBox, "发送命令", {292, 420, 574, 510}, CtlHidden},
        {kSentLog, K::Edit, "", {298, 432, 568, 504}, CtlHidden | CtlMultiline | CtlReadOnly},
        {kClearReceived, K::PushButton, "清空接收区", {420, 514, 490, 528}, CtlHidden},
        {kLogClear, K::PushButton, "Clear", {500, 514, 570, 528}, CtlHidden},
    };
    t.controls.insert(t.controls.end(), logs.begin(), logs.end());
    return t;
}

}  // namespace

const DialogTemplate& MatrixPageTemplate() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const DialogTemplate t = BuildTemplate();
    return t;
}

}  // namespace mc::matrix
