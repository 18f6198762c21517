#include "firmware/firmware_template.h"

#include "firmware/firmware_ids.h"

namespace mc::firmware {

namespace {

using K = ControlKind;

// The layout is given as x, y, width, height in dialog units.
constexpr Rect At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// The upgrade group on top, the Messages box below it, the status line at the foot. The
// byte logs and the spare buttons lie to the right of the page and stay hidden.
DialogTemplate BuildTemplate() {
    DialogTemplate t;
    t.resourceId = kResourceId;
    t.width = 273;
    t.height = 241;
    t.controls = {
        {kUpgradeGroup, K::GroupBox, "FW Upgrade", At(7, 7, 197, 67)},
        {kOpenLabel, K::Label, "Open FW File", At(14, 23, 45, 14)},
        {kFilePath, K::Edit, "", At(60, 23, 102, 14), CtlReadOnly},
        {kOpenButton, K::PushButton, "", At(171, 22, 18, 16)},
        {kProgress, K::Progress, "", At(60, 50, 102, 14)},
        {kUpgradeButton, K::PushButton, "Upgrade", At(165, 50, 35, 14)},
        {kMessagesGroup, K::GroupBox, "Messages", At(7, 81, 197, 147)},
        {kMessages, K::Edit, "", At(13, 94, 187, 110), CtlMultiline},
        {kMessagesClear, K::PushButton, "Clear", At(136, 209, 35, 14)},
        {kStatusLine, K::Label, "", At(11, 232, 304, 8)},

        {kReceivedGroup, K::GroupBox, "接收命令", At(300, 7, 200, 100)},
        {kReceivedLog, K::Edit, "", At(306, 19, 188, 82), CtlMultiline | CtlReadOnly},
        {kSentGroup, K::GroupBox, "发送命令", At(300, 110, 200, 100)},
        {kSentLog, K::Edit, "", At(306, 122, 188, 82), CtlMultiline | CtlReadOnly},
        {kLogsClear, K::PushButton, "Clear", At(300, 214, 35, 14)},
        {kSentClear, K::PushButton, "清空发送区", At(340, 214, 50, 14), CtlHidden | CtlDisabled},
        {kSpareButton, K::PushButton, "", At(395, 214, 35, 14), CtlHidden},
    };
    return t;
}

}  // namespace

const DialogTemplate& FirmwarePageTemplate() {
    static const DialogTemplate t = BuildTemplate();
    return t;
}

}  // namespace mc::firmware
