#pragma once
// The main window (template 102): its own title bar, the four page tabs and one page below
// them. It hands the device link to the page it shows, runs the network re-configuration
// sequence and reacts to the pages' messages. The view draws it from the control table,
// ControlColor and TabSeparators, and performs the requests of MainWindowHost.

#include <array>
#include <span>

#include "app/about_dlg.h"
#include "app/app_context.h"
#include "app/page.h"
#include "app/skin_button.h"

namespace mc {

// System commands (WM_SYSTEM_COMMAND wParam).
inline constexpr MessageId WM_SYSTEM_COMMAND = 0x0112;
inline constexpr WPARAM kMinimizeCommand = 0xF020;
inline constexpr WPARAM kDragMoveCommand = 0xF012;  // move with the mouse, from the caption
inline constexpr WPARAM kAboutCommand = 16;    // the About entry of the system menu

// The four tabs, left to right (AppState::activePage is this + 1).
enum TabIndex : int { kTabGeneral = 0, kTabEdid = 1, kTabMatrix = 2, kTabFirmware = 3 };

// What the main window asks of the view.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    // Move the window with the mouse until the button is released.
    virtual void BeginWindowDrag() = 0;
    virtual void MinimizeWindow() = 0;
};

// Text and background colour of one control, as the window colours it; unset: the default.
struct ControlColors {
    std::optional<Color> text;
    std::optional<Color> back;
    bool captionFont = false;
    friend bool operator==(const ControlColors&, const ControlColors&) = default;
};

// A vertical line at the right edge of a tab label, in pixels of the label's rectangle:
// column right - 1 - xFromRight, from top + topInset to bottom - bottomInset.
struct SeparatorLine {
    int labelId;
    int xFromRight;
    int topInset;
    int bottomInset;
    Color color;
};

// The caption font.
struct FontSpec {
    int height, width, weight, family;
    const char* face;
};

struct SystemMenuItem {
    int commandId;
    const char* text;
};

class CMainDlg : public Window {
public:
    // Controls of template 102.
    static constexpr int kTitleIconId = 1157;
    static constexpr int kCaptionId = 1130;
    static constexpr int kStripId = 1131;
    static constexpr int kMinimizeId = 1048;
    static constexpr int kCloseId = 1047;
    static constexpr std::array<int, 4> kTabLabelIds{1184, 1185, 1186, 1187};
    static constexpr std::array<int, 4> kTabCommandIds{1000, 1001, 1003, 1004};
    static constexpr int kLinkButtonId = 1009;
    static constexpr int kIrConfigId = 1005;
    static constexpr int kHiddenStaticId = 1128;
    static constexpr int kHiddenStripId = 1156;

    static constexpr Color kTitleBlue = Rgb(30, 144, 225);
    static constexpr Color kSelectedTabBack = Rgb(240, 245, 230);
    static constexpr Color kCaptionText = Rgb(255, 255, 251);
    static constexpr Color kFrameColor = Rgb(128, 128, 128);  // the grey frame round the window
    static constexpr int kCornerEllipse = 3;                   // rounded window shape, pixels
    static constexpr FontSpec kCaptionFont{15, 6, 400, 16, "宋体"};
    static constexpr SystemMenuItem kAboutItem{static_cast<int>(kAboutCommand), "关于 Selvane(&A)..."};
    static constexpr const char* kCaption = "Selvane Der6.26";
    static constexpr const char* kMakerAddress = "http://www.selvane.example/";
    // Where the pages sit, dialog units of the main window.
    static constexpr Rect kPageArea{0, 14, 580, 275};

    static constexpr int kNoticeTimer = 55;

    static const DialogTemplate& MainTemplate();

    CMainDlg(AppContext& ctx, Page& general, Page& edid, Page& matrix, Page& firmware);

    void SetHost(MainWindowHost* host) { host_ = host; }

    // Builds the window: title bar, skinned buttons, the General page shown. (Construction
    // already told ctx.mainWindow and the serial failure target who the main window is.)
    void Open();

    // The page change, in the order the pages rely on.
    void ShowPage(TabIndex page);
    // The page shown has not yet taken up its link (the first 150 ms after the change).
    bool ResumePending() const;

    // A mouse press on control `controlId` (0: no control). On a tab label: the page change
    // unless a page refuses it; anywhere else: a window drag.
    void MouseDown(int controlId);
    static bool IsTabLabel(int controlId);  // the view shows the hand cursor over these

    // The window moved: its client rectangle in screen coordinates.
    void Moved(const Rect& clientOnScreen);

    // Close button, the system menu's close and Alt+F4: every serial reader stopped, the
    // program's loop ends.
    void Close();

    ControlColors ControlColor(int controlId) const;
    static std::span<const SeparatorLine> TabSeparators();

    Page& PageAt(TabIndex page) const { return *pages_[page]; }
    // The skinned button of `controlId`, or nullptr.
    const CSkinButton* Button(int controlId) const { return CSkinButton::Find(*this, controlId); }
    CAboutDlg& About() { return about_; }

    // 1 for the tab shown, 0 for the others.
    std::array<int, 4> tabSelected{1, 0, 0, 0};

protected:
    void OnCreate() override;
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int controlId, int code) override;
    void OnTimer(int timerId) override;

private:
    void SelectTab(TabIndex page);
    void ApplyColours();
    void ColourTabButtons(TabIndex shown);
    void OnPageBusy(WPARAM value);
    void OnMainRequest(WPARAM value);
    void OnNetConfigNotify(WPARAM value);
    void OnSysCommand(WPARAM value);

    AppContext& ctx_;
    std::array<Page*, 4> pages_;
    MainWindowHost* host_ = nullptr;
    CAboutDlg about_;
    std::array<CSkinButton, 4> tabButtons_;
    CSkinButton linkButton_, closeButton_, minimizeButton_;
};

}  // namespace mc
