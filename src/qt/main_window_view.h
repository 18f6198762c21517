#pragma once
// The main window: frameless, its own blue title bar with the program icon, caption and
// skinned minimize/close buttons, the four tab labels, and the page views below them. The
// window is dragged with the mouse anywhere but on a tab; the program icon opens the small
// system menu with the About entry. Screen readers see the tab labels as page tabs and each
// page named after its tab.

#include <QMenu>
#include <QPoint>
#include <array>
#include <memory>

#include "app/main_dlg.h"
#include "qt/view_on_first_show.h"
#include "qt/window_view.h"

namespace mc {

class CProtocolLog;
class ProtocolLogView;

class DialogBoxes;
struct AppState;

class MainWindowView : public WindowView, public MainWindowHost {
public:
    // The main window must be open (CMainDlg::Open). Builds the views of the pages, the
    // About box and the three boxes as they are first shown.
    MainWindowView(CMainDlg& dlg, DialogBoxes& boxes, const AppState& state);
    ~MainWindowView() override;

    CMainDlg& Dialog() const { return dlg_; }
    // The view of a page, or null while its window has never been shown.
    WindowView* PageView(TabIndex page) const { return pages_[page]->View(); }
    WindowView* AboutView() const { return about_->View(); }
    WindowView* NoticeView() const { return notice_->View(); }
    WindowView* WaitView() const { return wait_->View(); }
    WindowView* ConfigView() const { return config_->View(); }
    QMenu& SystemMenu() { return systemMenu_; }

    // The protocol log: its window on the system menu beside About, and the pages' byte
    // logs read into it as they are written. Its window is null until first opened.
    void SetProtocolLog(CProtocolLog& log);
    ProtocolLogView* LogView() const { return logView_.get(); }

    void ControlChanged(Window& window, int controlId, ControlChange change) override;

    // MainWindowHost
    void BeginWindowDrag() override;
    void MinimizeWindow() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ControlAt(QPoint pos) const;
    void UseCaptionFont();
    void ReportClientRect();
    void OpenSystemMenu();

    CMainDlg& dlg_;
    QMenu systemMenu_;
    std::array<std::unique_ptr<ViewOnFirstShow>, 4> pages_;
    std::unique_ptr<ViewOnFirstShow> about_, notice_, wait_, config_;
    CProtocolLog* protocolLog_ = nullptr;
    std::unique_ptr<ProtocolLogView> logView_;
    QPoint pressGlobal_;
    bool manualDrag_ = false;
    bool iconDue_ = true;  // the window icon, set after the first paint
    QPoint dragOffset_;
};

}  // namespace mc
