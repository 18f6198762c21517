/*
 * Lays out the General page as a table of control rows built in three parts: the connection panel
 * and the device panel's frame as literals, then one computed label per entry of kStatusLines,
 * then the buttons, settings groups, identity fields and logs. The finished table is built once
 * and shared read-only. The status lines start without text, so their wording has to be set on the
 * live page.
 */
#include "general/general_template.h"

#include "general/general_ids.h"
#include "general/status_table.h"

namespace mc::general {

namespace {

using K = ControlKind;

// Left column: connection panel. Right: device information. Below: settings groups.
// The hidden logs lie below the visible area; the identity fields and the spare list lie
// to the right of it.
DialogTemplate BuildTemplate() {
    DialogTemplate t;
    t.resourceId = kResourceId;
    // The identity fields start at x 600 without CtlHidden, so only this width keeps them out of
    // view.
    t.width = 570;
    t.height = 232;
    auto& c = t.controls;
    // The drop lists' rectangles reach below their groups (kPortList to 130, its group to 96)
    // because, as in a Win32 dialog template, the height covers the opened list.
    c = {
        {kModeGroup, K::GroupBox, "Control Mode Select", {6, 4, 186, 42}},
        {kSerialModeRadio, K::RadioButton, "COM Control Mode", {14, 14, 120, 24}, CtlGroupStart},
        {kTcpModeRadio, K::RadioButton, "TCP Control Mode", {14, 28, 120, 38}},

        {kSerialGroup, K::GroupBox, "COM Control Mode", {6, 46, 186, 96}},
        {kPortLabel, K::Label, "Port", {14, 62, 34, 72}},
        {kPortList, K::DropList, "", {38, 60, 100, 130}},
        {kSerialConnect, K::PushButton, "Connect", {106, 59, 156, 73}},
        {kSerialIcon, K::Icon, "", {162, 58, 178, 74}},

        {kTcpGroup, K::GroupBox, "TCP Control Mode", {6, 100, 186, 160}},
        {kIpLabel, K::Label, "Matrix  IP", {14, 116, 54, 126}},
        {kIpList, K::DropList, "", {58, 114, 178, 184}, CtlEditable},
        {kSearch, K::PushButton, "Search", {14, 138, 58, 152}},
        {kConfig, K::PushButton, "Config...", {62, 138, 106, 152}},
        {kTcpConnect, K::PushButton, "Connect", {110, 138, 156, 152}},
        {kTcpIcon, K::Icon, "", {162, 137, 178, 153}},

        {kInfoGroup, K::GroupBox, "Device Information", {194, 4, 564, 160}},
        {kStatusBackground, K::Frame, "", {202, 16, 556, 132}, CtlBorder},
    };
    // Four rows spread over the panel; the hidden lines of ports 5-8 sit under them.
    for (const StatusLine& line : kStatusLines) {
        // Ports 1-4 get the tops 30, 54, 78 and 102, and the modulo sends port 5 back to 30. The
        // lowest label ends at 112, inside the frame's 132.
        const int top = 30 + 24 * ((line.port - 1) % kShownPorts);
        const int left = line.output ? 390 : 214;
        // Ports 5-8 share their rectangles with ports 1-4, so showing one of them needs a free
        // place first.
        std::uint32_t flags = line.port > kShownPorts ? CtlHidden : 0u;
        c.push_back({line.lineId, K::Label, "", {left, top, left + 150, top + 10}, flags});
    }
    // kStatus and kStatusHidden occupy the same rectangle; the hidden flag decides which one the
    // operator sees.
    std::vector<ControlTemplate> rest = {
        {kStatus, K::PushButton, "Status", {420, 138, 480, 154}},
        {kStatusHidden, K::PushLikeCheck, "Status", {420, 138, 480, 154}, CtlHidden},
        {kStatusClear, K::PushButton, "Clear", {488, 138, 548, 154}},

        {kBeepGroup, K::GroupBox, "Disable/Enable Beep", {6, 166, 284, 226}},
        {kBeepCheck, K::CheckBox, "Enable Beep ", {20, 188, 120, 200}},
        {kIrCheck, K::CheckBox, "Enable IR Control", {140, 188, 260, 200}, CtlHidden},
        {kResetGroup, K::GroupBox, "Reset to the factory settings", {292, 166, 564, 226}},
        {kFactoryReset, K::PushButton, "Factory Reset", {388, 184, 468, 202}},

        {kDeviceLabel, K::Label, "Device:", {600, 10, 640, 20}},
        {kDeviceField, K::Label, "Not Known", {644, 10, 760, 20}},
        {kVersionLabel, K::Label, "Version:", {600, 24, 640, 34}},
        {kVersionField, K::Label, "Not Known", {644, 24, 760, 34}},
        {kSpareList, K::DropList, "", {600, 40, 700, 100}},

        {kReceivedGroup, K::GroupBox, "接收命令", {6, 240, 284, 330}, CtlHidden},
        {kReceivedLog, K::Edit, "", {12, 252, 278, 324}, CtlHidden | CtlMultiline | CtlReadOnly},
        {kSentGroup, K::GroupBox, "发送命令", {292, 240, 564, 330}, CtlHidden},
        {kSentLog, K::Edit, "", {298, 252, 558, 324}, CtlHidden | CtlMultiline | CtlReadOnly},
        {kLogClear, K::PushButton, "Clear", {500, 334, 560, 348}, CtlHidden},
        {kSpareButton, K::PushButton, "", {6, 334, 60, 348}, CtlHidden},
        {kSpareConnect, K::PushButton, "Connect", {66, 334, 120, 348}, CtlHidden},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    return t;
}

}  // namespace

const DialogTemplate& GeneralPageTemplate() {
    // Built at the first call, and once only even with several threads; callers may keep the
    // reference until the program exits.
    static const DialogTemplate t = BuildTemplate();
    return t;
}

}  // namespace mc::general
