/*
 * Describes the page's controls as data, built once and handed out by reference. The fixed rows
 * come first, then a label and a text line for each input, then the remaining hidden controls, all
 * appended to one list. Numbered controls get a base id plus their index, and the status decoder
 * counts on that when it writes an input's line.
 */
#include "edid/edid_template.h"

#include <string>

#include "edid/edid_ids.h"

namespace mc::edid {

namespace {

using K = ControlKind;

// OnStatusAnswer accepts inputs up to the size of statusLines, also eight, and writes to the
// control of that number, so the two counts must stay equal.
constexpr int kTemplateLines = 8;  // the template is laid out for eight inputs

// Visible: the "Manual Mode" group with its three rows. Below it, hidden: the input EDID
// list and the byte logs.
DialogTemplate BuildTemplate() {
    DialogTemplate t;
    t.resourceId = kResourceId;
    t.width = 580;
    t.height = 261;
    auto& c = t.controls;
    c = {
        {kManualGroup, K::GroupBox, "Manual Mode", {10, 8, 570, 132}},
        {kSetLabel, K::Label, "Set EDID Mode", {24, 32, 110, 44}},
        {kModeList, K::DropList, "", {114, 30, 300, 160}},
        {kFirstToLabel, K::Label, "to", {310, 32, 330, 44}},
        {kSetInputList, K::DropList, "", {334, 30, 460, 120}},
        {kSetButton, K::PushButton, "Set", {476, 29, 540, 45}},

        {kCopyLabel, K::Label, "Copy EDID From", {24, 64, 110, 76}},
        {kCopyOutputList, K::DropList, "", {114, 62, 300, 140}},
        {kFirstToLabel + 1, K::Label, "to", {310, 64, 330, 76}},
        {kCopyInputList, K::DropList, "", {334, 62, 460, 140}},
        {kCopyButton, K::PushButton, "Set", {476, 61, 540, 77}},

        {kDownloadLabel, K::Label, "Open EDID ", {24, 96, 110, 108}},
        {kOpenButton, K::PushButton, "Open", {114, 93, 134, 109}},
        {kPathEdit, K::Edit, "", {138, 94, 300, 108}, CtlReadOnly | CtlBorder},
        {kFirstToLabel + 2, K::Label, "to", {310, 96, 330, 108}},
        {kDownloadInputList, K::DropList, "", {334, 94, 460, 170}},
        {kDownloadButton, K::PushButton, "Set", {476, 93, 540, 109}},

        {kStatusGroup, K::GroupBox, "Input EDID List", {10, 140, 570, 256}, CtlHidden},
        {kFirstSeparator, K::Frame, "", {18, 152, 562, 153}, CtlHidden},
    };
    for (int i = 0; i < kTemplateLines; ++i) {
        // Two columns of four rows: i = 5 gives top 158 + 11 * 1 = 169 and left 290, the second
        // row on the right. The last row ends at 201, just above the separator at 204.
        const int top = 158 + 11 * (i % 4), left = i < 4 ? 24 : 290;
        c.push_back({kFirstStatusLabel + i, K::Label, "IN" + std::to_string(i + 1) + ":", {left, top, left + 30, top + 10},
                     CtlHidden});
        c.push_back({kFirstStatusLine + i, K::Label, "", {left + 34, top, left + 250, top + 10}, CtlHidden});
    }
    // The two log groups start at 270, below the template's height of 261, so showing them takes a
    // taller page as well.
    std::vector<ControlTemplate> rest = {
        {kFirstSeparator + 1, K::Frame, "", {18, 204, 562, 205}, CtlHidden},
        {kStatusButton, K::PushButton, "Status", {490, 232, 560, 248}, CtlHidden},

        {kReceivedGroup, K::GroupBox, "接收命令", {6, 270, 284, 360}, CtlHidden},
        {kReceivedLog, K::Edit, "", {12, 282, 278, 354}, CtlHidden | CtlMultiline | CtlReadOnly},
        {kSentGroup, K::GroupBox, "发送命令", {292, 270, 574, 360}, CtlHidden},
        {kSentLog, K::Edit, "", {298, 282, 568, 354}, CtlHidden | CtlMultiline | CtlReadOnly},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

const DialogTemplate& EdidPageTemplate() {
    // Built on the first call; later calls return the same object, which lasts until the program
    // ends.
    static const DialogTemplate t = BuildTemplate();
    return t;
}

}  // namespace mc::edid
