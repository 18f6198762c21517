// Template 187: the title strip with its close button, the device information group with
// the address mode, the four address octets and the six MAC bytes, OK and Cancel, and the
// received-bytes log to the right of the visible area.

#include "general/net_config_dlg.h"

namespace mc {

namespace {

using K = ControlKind;
using D = CNetConfigDlg;

constexpr int kIpRowTop = 70, kMacRowTop = 102, kRowHeight = 12;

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
        {D::kAutoIpRadio, K::RadioButton, "Auto IP", {20, 36, 80, 48}, CtlGroupStart},
        {D::kStaticIpRadio, K::RadioButton, "Static IP", {100, 36, 160, 48}},
        {D::kIpLabel, K::Label, "IP Address", {20, 58, 100, 68}},
        {D::kMacLabel, K::Label, "MAC", {20, 90, 100, 100}},
    };
    for (int i = 0; i < 4; ++i) {
        const int left = 20 + 38 * i;
        c.push_back({D::kIpEdits[i], K::Edit, "", {left, kIpRowTop, left + 28, kIpRowTop + kRowHeight}});
        if (i < 3)
            c.push_back({D::kIpDots[i], K::Label, ".", {left + 30, kIpRowTop, left + 36, kIpRowTop + kRowHeight},
                         CtlCentered});
    }
    for (int i = 0; i < 6; ++i) {
        const int left = 20 + 25 * i;
        c.push_back({D::kMacEdits[i], K::Edit, "", {left, kMacRowTop, left + 18, kMacRowTop + kRowHeight}});
        if (i < 5)
            c.push_back({D::kMacDashes[i], K::Label, "-",
                         {left + 19, kMacRowTop, left + 24, kMacRowTop + kRowHeight}, CtlCentered});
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
