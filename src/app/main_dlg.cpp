#include "app/main_dlg.h"

#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "app/notices.h"
#include "app/page_show.h"
#include "link/app_state.h"
#include "link/messages.h"

namespace mc {

namespace {

constexpr Color kTabNormalBack = Rgb(128, 128, 128);
constexpr Color kHotButtonBack = Rgb(250, 240, 235);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kBlack = Rgb(0, 0, 0);

// Per tab: the main window's timer that resumes the page's link 150 ms after it is shown.
constexpr std::array<int, 4> kResumeTimers{1, 2, 4, 3};

// Timers 7 to 10 form a chain, each started by the one before. With the confirmation at 0 ms, the
// search text appears at 2000, the search starts at 2500, failure is shown at 7500 and the dialog
// closes at 8000, unless a notification of 2 stops the failure timer first.
constexpr int kConfirmedTimer = 7;
constexpr int kSearchTimer = 8;
constexpr int kSearchFailedTimer = 9;
constexpr int kConfigCloseTimer = 10;

int TabOfLabel(int controlId) {
    for (int i = 0; i < 4; ++i)
        if (CMainDlg::kTabLabelIds[i] == controlId) return i;
    return -1;
}

int TabOfCommand(int controlId) {
    for (int i = 0; i < 4; ++i)
        if (CMainDlg::kTabCommandIds[i] == controlId) return i;
    return -1;
}

}  // namespace

const DialogTemplate& CMainDlg::MainTemplate() {
    using K = ControlKind;
    // Built on the first call and kept, so the returned reference stays valid.
    static const DialogTemplate t{102, kCaption, 580, 275, {
        {kTitleIconId, K::Icon, "", Rect{2, 1, 12, 12}, 0},
        {kCaptionId, K::Label, "", Rect{14, 1, 96, 13}, 0},
        {kTabLabelIds[0], K::Label, "General", Rect{100, 0, 145, 14}, CtlCentered},
        {kTabLabelIds[1], K::Label, "EDID", Rect{145, 0, 190, 14}, CtlCentered},
        {kTabLabelIds[2], K::Label, "Matrix", Rect{190, 0, 235, 14}, CtlCentered},
        {kTabLabelIds[3], K::Label, "FW Upgrade", Rect{235, 0, 280, 14}, CtlCentered},
        {kStripId, K::Label, "", Rect{280, 0, 550, 14}, 0},
        {kMinimizeId, K::PushButton, "", Rect{550, 0, 565, 14}, 0},
        {kCloseId, K::PushButton, "", Rect{565, 0, 580, 14}, 0},
        {kTabCommandIds[0], K::PushButton, "General", Rect{100, 16, 145, 30}, CtlHidden},
        {kTabCommandIds[1], K::PushButton, "Edid", Rect{145, 16, 190, 30}, CtlHidden},
        {kTabCommandIds[2], K::PushButton, "Matrix", Rect{190, 16, 235, 30}, CtlHidden},
        {kTabCommandIds[3], K::PushButton, "FW upgrade", Rect{235, 16, 280, 30}, CtlHidden},
        {kLinkButtonId, K::PushButton, kMakerAddress, Rect{450, 16, 560, 30}, CtlHidden},
        {kIrConfigId, K::PushButton, "IR Configur", Rect{300, 16, 350, 30}, CtlHidden},
        {kHiddenStaticId, K::Label, "", Rect{360, 16, 400, 30}, CtlHidden},
        {kHiddenStripId, K::Label, "", Rect{0, 14, 580, 16}, CtlHidden},
    }};
    return t;
}

CMainDlg::CMainDlg(AppContext& ctx, Page& general, Page& edid, Page& matrix, Page& firmware)
    : Window(ctx.loop), ctx_(ctx), pages_{&general, &edid, &matrix, &firmware}, about_(ctx.loop) {
    // Done in the constructor, so the handle is in the context before Open creates the dialog and
    // the General page.
    ctx_.mainWindow = Handle();
    ctx_.serialPorts.SetFailureTarget(Handle());
}

void CMainDlg::Open() { Create(MainTemplate()); }

void CMainDlg::OnCreate() {
    SetItemIcon(kTitleIconId, kIconTitle);
    SetItemText(kCaptionId, kCaption);

    for (int i = 0; i < 4; ++i) {
        CSkinButton& b = tabButtons_[i];
        b.SubclassDlgItem(kTabCommandIds[i], *this);
        // Slots 4 and 0 of the tab buttons are set only here; ColourTabButtons rewrites 2 and 3 at
        // each page change.
        b.SetColor(2, kTabNormalBack);
        b.SetColor(4, kSelectedTabBack);
        b.SetColor(0, kHotButtonBack);
        b.SetColor(3, kWhite);
    }
    linkButton_.SubclassDlgItem(kLinkButtonId, *this);
    linkButton_.SetIcons(kIconLink);
    struct TitleButton {
        CSkinButton& button;
        int id, hot, normal;
        const char* tooltip;
    };
    for (const TitleButton& t : {TitleButton{closeButton_, kCloseId, kIconCloseHot, kIconCloseNormal, "Close"},
                                 TitleButton{minimizeButton_, kMinimizeId, kIconMinimizeHot, kIconMinimizeNormal,
                                             "Minimize"}}) {
        t.button.SubclassDlgItem(t.id, *this);
        t.button.SetIcons(t.hot, t.normal);
        t.button.SetTooltip(t.tooltip);
        // All three slots get the title bar's blue, so a button's back does not differ between
        // them; the hot and normal icons make the difference.
        for (int slot : {2, 4, 0}) t.button.SetColor(slot, kTitleBlue);
    }

    Page& general = *pages_[kTabGeneral];
    general.Create(general.PageTemplate());
    general.Show();
    // The first page is shown without ShowPage, so no resume timer is armed and the flags are set
    // by hand, before ApplyColours reads them.
    tabSelected = {1, 0, 0, 0};
    ApplyColours();
}

// ---- colours ------------------------------------------------------------------------------

ControlColors CMainDlg::ControlColor(int controlId) const {
    if (controlId == kCaptionId) return {kCaptionText, kTitleBlue, true};
    if (controlId == kStripId || controlId == kTitleIconId || controlId == kHiddenStripId)
        return {std::nullopt, kTitleBlue, false};
    const int tab = TabOfLabel(controlId);
    if (tab >= 0) {
        if (tabSelected[tab]) return {kBlack, kSelectedTabBack, false};
        return {kWhite, kTitleBlue, false};
    }
    // An empty result means no colour rule, and ApplyColours then leaves the control alone.
    return {};
}

std::span<const SeparatorLine> CMainDlg::TabSeparators() {
    constexpr Color kDarker = Rgb(30, 115, 225);
    // Static, so the span returned remains valid after the call. The first three tabs have two
    // entries each and the last has none.
    static const std::array<SeparatorLine, 6> lines{{
        {kTabLabelIds[0], 0, 0, 0, kTitleBlue},
        {kTabLabelIds[0], 1, 5, 4, kDarker},
        {kTabLabelIds[1], 0, 0, 0, kTitleBlue},
        {kTabLabelIds[1], 1, 5, 4, kDarker},
        {kTabLabelIds[2], 0, 0, 0, kTitleBlue},
        {kTabLabelIds[2], 1, 5, 4, kDarker},
    }};
    return lines;
}

// The colour rules are also put into the controls, so the view redraws a label whose
// selection changed.
void CMainDlg::ApplyColours() {
    for (const Control& control : Items()) {
        const ControlColors c = ControlColor(control.id);
        // The text test asks whether a colour is present, not what it is, so black, Rgb(0, 0, 0),
        // still counts.
        if (c.text || c.back) SetItemColors(control.id, c.text, c.back);
    }
}

void CMainDlg::ColourTabButtons(TabIndex shown) {
    for (int i = 0; i < 4; ++i) {
        tabButtons_[i].SetColor(2, i == shown ? kSelectedTabBack : kTabNormalBack);
        tabButtons_[i].SetColor(3, i == shown ? kBlack : kWhite);
    }
}

// ---- page change --------------------------------------------------------------------------

bool CMainDlg::IsTabLabel(int controlId) { return TabOfLabel(controlId) >= 0; }

void CMainDlg::MouseDown(int controlId) {
    const int tab = TabOfLabel(controlId);
    if (tab < 0) {
        Deliver(WM_SYSTEM_COMMAND, kDragMoveCommand, 0);
        return;
    }
    for (const Page* page : pages_)
        if (page->BlocksPageChange()) return;
    SelectTab(static_cast<TabIndex>(tab));
}

void CMainDlg::SelectTab(TabIndex page) {
    for (int i = 0; i < 4; ++i) tabSelected[i] = i == page ? 1 : 0;
    ApplyColours();
    ShowPage(page);
}

void CMainDlg::ShowPage(TabIndex page) {
    // A page left within its first 150 ms must not take up its link behind the page shown
    // now: on serial both would open the one port, and the shown page would lose.
    for (int timer : kResumeTimers) KillTimer(timer);
    AppState& state = ctx_.state;
    // Stored one-based: General is 1 and FW Upgrade is 4.
    state.activePage = static_cast<std::uint8_t>(page + 1);
    if (page == kTabGeneral) {
        state.generalReentered = 1;
        state.tcpStatusIgnored = 1;
    }
    ColourTabButtons(page);
    if (!ShowPageSteps(*pages_[page], pages_, state)) {
        // The closing timer is armed before the notice opens, since ShowNotice may not return
        // until the notice is closed. The early return leaves the resume timer unarmed, so a
        // failed page change does not go on to ResumeLink.
        SetTimer(kNoticeTimer, kNoticeMs);
        ctx_.boxes.ShowNotice(kConnectFailed);
        return;
    }
    SetTimer(kResumeTimers[page], kResumeDelayMs);
}

bool CMainDlg::ResumePending() const {
    for (int timer : kResumeTimers)
        if (TimerArmed(timer)) return true;
    return false;
}

// ---- commands, messages, timers -----------------------------------------------------------

void CMainDlg::OnCommand(int controlId, int code) {
    if (code != kButtonClicked) return;
    if (const int tab = TabOfCommand(controlId); tab >= 0) {
        SelectTab(static_cast<TabIndex>(tab));
    } else if (controlId == kCloseId) {
        Close();
    } else if (controlId == kMinimizeId) {
        Post(WM_SYSTEM_COMMAND, kMinimizeCommand, 0);
    }
}

void CMainDlg::OnMessage(MessageId msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_PAGE_BUSY: OnPageBusy(wParam); break;
        case WM_MAIN_REQUEST: OnMainRequest(wParam); break;
        case WM_NETCONFIG_NOTIFY: OnNetConfigNotify(wParam); break;
        case WM_SYSTEM_COMMAND: OnSysCommand(wParam); break;
        default: break;
    }
}

void CMainDlg::OnPageBusy(WPARAM value) {
    // Values other than 0 and 1 are ignored. This greys only the tab buttons; clicks on the labels
    // are held back by BlocksPageChange in MouseDown.
    if (value != 0 && value != 1) return;
    for (int id : kTabCommandIds) EnableItem(id, value == 0);
}

void CMainDlg::OnMainRequest(WPARAM value) {
    if (value == kRequestOpenConfigDialog) {
        // Runs the dialog's nested loop, so this call returns only once the dialog has closed;
        // notifications and timers are handled underneath meanwhile.
        ctx_.boxes.OpenConfig();
    } else if (value == kRequestSerialFailed) {
        // The other three pages just stop their readers, while General gets SerialDisconnect
        // instead.
        for (TabIndex tab : {kTabEdid, kTabMatrix, kTabFirmware}) pages_[tab]->StopSerial();
        pages_[kTabGeneral]->SerialDisconnect();
    }
}

void CMainDlg::OnNetConfigNotify(WPARAM value) {
    // 1 confirms the configuration and starts the timer chain that leads to a search; 2 cancels
    // the pending failure text and closes the dialog.
    if (value == 1) {
        ctx_.boxes.SetConfigConfirmed();
        ctx_.boxes.SetConfigText("Matrix configuration completed successfully!");
        SetTimer(kConfirmedTimer, 2000);
    } else if (value == 2) {
        KillTimer(kSearchFailedTimer);
        ctx_.boxes.CloseConfig();
    }
}

void CMainDlg::OnSysCommand(WPARAM value) {
    if ((value & ~WPARAM{0xF}) == kAboutCommand) {
        about_.Open();
    } else if (value == kMinimizeCommand) {
        if (host_) host_->MinimizeWindow();
    } else if (value == kDragMoveCommand) {
        if (host_) host_->BeginWindowDrag();
    }
}

void CMainDlg::OnTimer(int timerId) {
    // Every timer of the main window is one-shot: stopped first, then its action.
    struct TimerAction {
        int id;
        void (*run)(CMainDlg&);
    };
    // Ids 1 to 4 must agree with kResumeTimers: Matrix, at index 2, uses timer 4, and FW Upgrade,
    // at index 3, uses timer 3.
    static constexpr TimerAction kActions[] = {
        {1, [](CMainDlg& w) { w.pages_[kTabGeneral]->ResumeLink(); }},
        {2, [](CMainDlg& w) { w.pages_[kTabEdid]->ResumeLink(); }},
        {3, [](CMainDlg& w) { w.pages_[kTabFirmware]->ResumeLink(); }},
        {4, [](CMainDlg& w) { w.pages_[kTabMatrix]->ResumeLink(); }},
        {kConfirmedTimer, [](CMainDlg& w) {
             w.ctx_.boxes.SetConfigText("Searching Matrix IP . . .");
             w.SetTimer(kSearchTimer, 500);
         }},
        {kSearchTimer, [](CMainDlg& w) {
             w.pages_[kTabGeneral]->SearchDevices();
             w.SetTimer(kSearchFailedTimer, 5000);
         }},
        {kSearchFailedTimer, [](CMainDlg& w) {
             w.ctx_.boxes.SetConfigText("Search Matrix IP failed!");
             w.SetTimer(kConfigCloseTimer, 500);
         }},
        {kConfigCloseTimer, [](CMainDlg& w) { w.ctx_.boxes.CloseConfig(); }},
        {kNoticeTimer, [](CMainDlg& w) { w.ctx_.boxes.CloseNotice(); }},
    };
    for (const TimerAction& action : kActions) {
        if (action.id != timerId) continue;
        // Stopped before the action, so it cannot fire again while an action is still running, and
        // an action is free to arm the next timer. An id absent from the table is left alone.
        KillTimer(timerId);
        action.run(*this);
        return;
    }
}

// ---- window ---------------------------------------------------------------------------------

void CMainDlg::Moved(const Rect& clientOnScreen) { ctx_.state.mainClientRect = clientOnScreen; }

void CMainDlg::Close() {
    // Every page's reader is stopped, shown or not, before the loop is told to quit.
    for (Page* page : pages_) page->StopSerial();
    Loop().Quit(0);
}

}  // namespace mc
