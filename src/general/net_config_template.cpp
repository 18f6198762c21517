// Template 187: the title strip with its close button, the device information group with
// the address mode, the four address octets and the six MAC bytes, OK and Cancel, and the
// received-bytes log to the right of the visible area.

#include "general/net_config_dlg.h"

namespace mc {

namespace {

using K = ControlKind;
using D = CNetConfigDlg;

constexpr int kIpRowTop = 66, kMacRowTop = 96, kRowHeight = 12;

// Each row's label stands at its left; the separators follow the edits in template order,
// so that no separator is taken for the name of an edit.
DialogTemplate BuildTemplate() {
    DialogTemplate t;
    t.resourceId = D::kResourceId;
    t.caption = D::kTitle;
    t.width = 188;
    t.height = 167;
    auto& c = t.controls;
    c = {
        {D::kTitleStrip, K::Label, D::kTitle, {0, 0, 174, 14}},
        {D::kCloseButton, K::PushButton, "Close", {174, 0, 188, 14}},
        {D::kInfoGroup, K::GroupBox, "Device Information", {8, 20, 180, 130}},
        {D::kAutoIpRadio, K::RadioButton, "Auto IP", {20, 38, 80, 50}, CtlGroupStart},
        {D::kStaticIpRadio, K::RadioButton, "Static IP", {100, 38, 160, 50}},
        {D::kIpLabel, K::Label, "IP Address", {16, kIpRowTop + 2, 62, kIpRowTop + kRowHeight}},
    };
    for (int i = 0; i < 4; ++i) {
        const int left = 64 + 28 * i;
        c.push_back({D::kIpEdits[i], K::Edit, "", {left, kIpRowTop, left + 22, kIpRowTop + kRowHeight}});
    }
    for (int i = 0; i < 3; ++i) {
        const int left = 64 + 28 * i + 22;
        c.push_back({D::kIpDots[i], K::Label, ".", {left, kIpRowTop, left + 6, kIpRowTop + kRowHeight}, CtlCentered});
    }
    c.push_back({D::kMacLabel, K::Label, "MAC", {16, kMacRowTop + 2, 40, kMacRowTop + kRowHeight}});
    for (int i = 0; i < 6; ++i) {
        const int left = 44 + 22 * i;
        c.push_back({D::kMacEdits[i], K::Edit, "", {left, kMacRowTop, left + 16, kMacRowTop + kRowHeight}});
    }
    for (int i = 0; i < 5; ++i) {
        const int left = 44 + 22 * i + 16;
        c.push_back({D::kMacDashes[i], K::Label, "-", {left, kMacRowTop, left + 6, kMacRowTop + kRowHeight}, CtlCentered});
    }
    c.push_back({D::kOk, K::PushButton, "OK", {40, 142, 84, 156}});
    c.push_back({D::kCancel, K::PushButton, "Cancel", {104, 142, 148, 156}});
    c.push_back({D::kReceivedLog, K::Edit, "", {200, 20, 320, 120}, CtlMultiline | CtlReadOnly});
    return t;
}

}  // namespace

const DialogTemplate& CNetConfigDlg::DialogTemplateOf() {
    static const DialogTemplate t = BuildTemplate();
    return t;
}

}  // namespace mc
