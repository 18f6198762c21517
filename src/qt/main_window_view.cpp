#include "qt/main_window_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "app/notice_dlg.h"
#include "app/protocol_log.h"
#include "app/wait_dlg.h"
#include "app/config_progress_dlg.h"
#include "qt/box_view.h"
#include "qt/control_widgets.h"
#include "qt/icon_painter.h"
#include "qt/protocol_log_view.h"
#include "qt/rounded_region.h"
#include "qt/view_units.h"

namespace mc {
namespace {

// A tab label with the separator lines the main window draws at its right edge; a page tab
// to screen readers, selected while its page is shown, and pressed as a click selects it.
class TabLabel : public QLabel, public AccessibleFace, public CondensesOwnCaption {
public:
    TabLabel(const Control& control, CMainDlg& dlg, QWidget* parent)
        : QLabel(ControlText(control.text), parent), dlg_(dlg), id_(control.id) {
        setGeometry(UnitsToPixels(control.rect));
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        TakeOverInterface(*this);
    }

    QAccessible::Role AccessibleRole() const override { return QAccessible::PageTab; }
    QString AccessibleName() const override { return text(); }
    void AddAccessibleState(QAccessible::State& state) const override {
        const auto& ids = CMainDlg::kTabLabelIds;
        state.selectable = true;
        state.selected = dlg_.tabSelected[std::find(ids.begin(), ids.end(), id_) - ids.begin()] != 0;
    }
    bool Pressable() const override { return true; }
    void Press() override { dlg_.MouseDown(id_); }

protected:
    void paintEvent(QPaintEvent* event) override {
        PaintCaption(event);
        QPainter painter(this);
        for (const SeparatorLine& line : CMainDlg::TabSeparators()) {
            if (line.labelId != id_) continue;
            const int x = width() - 1 - line.xFromRight;
            painter.setPen(ToQColor(line.color));
            painter.drawLine(x, line.topInset, x, height() - 1 - line.bottomInset);
        }
    }

private:
    // A caption wider than its tab is drawn narrower, in the steps other controls narrow
    // their font to fit, from the outlines of the window's own font: a narrowed font, or a
    // painter that scales text, would load a font engine for one caption at every start.
    void PaintCaption(QPaintEvent* event) {
        const int stretch = font().stretch() > 0 ? font().stretch() : 100;
        const int needed = fontMetrics().horizontalAdvance(text());
        int shown = stretch;
        while (needed * shown > width() * stretch && shown - kCondenseStep >= kNarrowestStretch) shown -= kCondenseStep;
        if (shown == stretch) {
            QLabel::paintEvent(event);
            return;
        }
        const qreal scale = qreal(shown) / stretch;
        const QFontMetricsF metrics(font());
        QPainterPath caption;
        caption.addText(0, 0, font(), text());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate((width() - needed * scale) / 2, (height() - metrics.height()) / 2 + metrics.ascent());
        painter.scale(scale, 1);
        painter.fillPath(caption, palette().color(foregroundRole()));
    }

    CMainDlg& dlg_;
    int id_;
};

QFont CaptionFont() {
    const FontSpec& caption = CMainDlg::kCaptionFont;
    QFont font(QString::fromUtf8(caption.face));
    font.setPixelSize(caption.height);
    font.setWeight(QFont::Weight(caption.weight));
    font.setStyleHint(QFont::Serif);  // family code 16: a roman face
    return font;
}

WindowView* ModalDialogView(Window& window, QWidget* owner) {
    auto* view = new WindowView(window, owner);
    view->setWindowFlags(Qt::Dialog);
    view->setWindowModality(Qt::ApplicationModal);
    return view;
}

}  // namespace

MainWindowView::MainWindowView(CMainDlg& dlg, DialogBoxes& boxes, const AppState& state)
    : WindowView(dlg, nullptr,
                 [&dlg](const Control& control, QWidget* parent) -> QWidget* {
                     return CMainDlg::IsTabLabel(control.id) ? new TabLabel(control, dlg, parent) : nullptr;
                 }),
      dlg_(dlg),
      systemMenu_(this) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromUtf8(CMainDlg::kCaption));
    setMask(RoundedRegion(size(), CMainDlg::kCornerEllipse, CMainDlg::kCornerEllipse));
    UseCaptionFont();
    systemMenu_.addAction(QString::fromUtf8(CMainDlg::kAboutItem.text),
                          [this] { dlg_.Deliver(WM_SYSTEM_COMMAND, CMainDlg::kAboutItem.commandId, 0); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    dlg_.SetHost(this);

    const QPoint pageOrigin = UnitsToPixels(CMainDlg::kPageArea).topLeft();
    for (int tab = kTabGeneral; tab <= kTabFirmware; ++tab) {
        auto build = [this, pageOrigin, tab](Window& page) {
            auto* view = new WindowView(page, this);
            view->move(pageOrigin);
            view->setAccessibleName(ControlText(dlg_.ItemText(CMainDlg::kTabLabelIds[tab])));
            if (protocolLog_) view->SetTextTap([log = protocolLog_](Window& w, int id) { log->TextChanged(w, id); });
            return view;
        };
        pages_[tab] = std::make_unique<ViewOnFirstShow>(dlg.PageAt(TabIndex(tab)), build);
    }
    about_ = std::make_unique<ViewOnFirstShow>(dlg.About(), [this](Window& w) { return ModalDialogView(w, this); });
    auto boxView = [this, &state](CBoxDlg& box) {
        return std::make_unique<ViewOnFirstShow>(box, [this, &box, &state](Window&) { return new BoxView(box, state, this); });
    };
    notice_ = boxView(boxes.Notice());
    wait_ = boxView(boxes.Wait());
    config_ = boxView(boxes.Config());
}

MainWindowView::~MainWindowView() { dlg_.SetHost(nullptr); }

void MainWindowView::SetProtocolLog(CProtocolLog& log) {
    protocolLog_ = &log;
    // Built when first opened: the log keeps its frames meanwhile, and the start does not
    // pay for a window and a fixed-pitch font it may never show.
    systemMenu_.addAction("Protocol log...", [this] {
        if (!logView_) logView_ = std::make_unique<ProtocolLogView>(*protocolLog_, this);
        logView_->Open();
    });
    for (const std::unique_ptr<ViewOnFirstShow>& page : pages_)
        if (WindowView* view = page->View()) view->SetTextTap([&log](Window& w, int id) { log.TextChanged(w, id); });
}

// The model shows which tab is selected by its label's colours alone.
void MainWindowView::ControlChanged(Window& window, int controlId, ControlChange change) {
    WindowView::ControlChanged(window, controlId, change);
    if (change != ControlChange::Colors || !CMainDlg::IsTabLabel(controlId)) return;
    if (auto* tab = dynamic_cast<TabLabel*>(ControlWidget(controlId))) tab->AnnounceChanges(*tab);
}

void MainWindowView::UseCaptionFont() {
    const QFont captionFont = CaptionFont();
    for (const Control& control : dlg_.Items())
        if (QWidget* widget = ControlWidget(control.id); widget && dlg_.ControlColor(control.id).captionFont)
            widget->setFont(captionFont);
}

int MainWindowView::ControlAt(QPoint pos) const {
    for (QWidget* child = childAt(pos); child; child = child->parentWidget()) {
        if (child->parentWidget() == this) return ControlIdOf(child);
    }
    return 0;
}

void MainWindowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int id = ControlAt(event->position().toPoint());
    if (id == CMainDlg::kTitleIconId) {
        OpenSystemMenu();
        return;
    }
    pressGlobal_ = event->globalPosition().toPoint();
    dlg_.MouseDown(id);
}

void MainWindowView::OpenSystemMenu() {
    const QWidget* icon = ControlWidget(CMainDlg::kTitleIconId);
    systemMenu_.popup(icon ? icon->mapToGlobal(icon->rect().bottomLeft()) : mapToGlobal(QPoint(0, 0)));
}

void MainWindowView::BeginWindowDrag() {
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // Platforms without a system move: follow the mouse until the button is released.
    manualDrag_ = true;
    dragOffset_ = pressGlobal_ - frameGeometry().topLeft();
}

void MainWindowView::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
}

void MainWindowView::mouseReleaseEvent(QMouseEvent*) { manualDrag_ = false; }

void MainWindowView::MinimizeWindow() { showMinimized(); }

void MainWindowView::ReportClientRect() {
    const QRect g = geometry();
    dlg_.Moved(Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
}

void MainWindowView::moveEvent(QMoveEvent* event) {
    WindowView::moveEvent(event);
    ReportClientRect();
}

void MainWindowView::resizeEvent(QResizeEvent* event) {
    WindowView::resizeEvent(event);
    ReportClientRect();
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    // The window system's close (Alt+F4) ends the program as the close button does.
    event->ignore();
    dlg_.Close();
}

// With MATRIX_REPORT_FIRST_PAINT set, the first paint prints the monotonic clock, so that a
// benchmark that noted the clock before exec can time the start-up.
namespace {
void ReportFirstPaint() {
    static bool due = std::getenv("MATRIX_REPORT_FIRST_PAINT") != nullptr;
    if (!due) return;
    due = false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first paint at %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
}
}  // namespace

void MainWindowView::paintEvent(QPaintEvent*) {
    ReportFirstPaint();
    // The window system shows the icon beside the window, not in it: it is drawn (four
    // sizes) once the window stands, so that the start does not wait for it.
    if (iconDue_) {
        iconDue_ = false;
        QTimer::singleShot(0, this, [this] { setWindowIcon(IconFor(kIconProgram)); });
    }
    QPainter painter(this);
    painter.setPen(ToQColor(CMainDlg::kFrameColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace mc
