/*
 * Builds the frameless network dialog and cleans its address fields as they are typed. The base
 * view gets FieldEdit as its control factory, which fits the IP and MAC edits with a filter backed
 * by CNetConfigDlg::TypedText; the constructor then names those widgets for screen readers.
 */
#include "qt/net_config_view.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>
#include <QWindow>
#include <algorithm>

#include "qt/control_widgets.h"
#include "qt/rounded_region.h"
#include "qt/view_units.h"

namespace mc {
namespace {

// Puts what the dialog keeps of the typed text in place of it, as the edit's style would.
class TypedTextFilter : public QValidator {
public:
    TypedTextFilter(int editId, QObject* parent) : QValidator(parent), editId_(editId) {}

    // Rewrites the input instead of rejecting it: the line edit takes over the changed text and
    // cursor. The result is Acceptable every time, so no keystroke is refused here.
    State validate(QString& input, int& pos) const override {
        const QString kept = QString::fromStdString(CNetConfigDlg::TypedText(editId_, input.toStdString()));
        if (kept != input) {
            // Shortened text must not leave the cursor past its end: at 4 with 3 characters kept,
            // it moves to 3.
            pos = std::min(pos, static_cast<int>(kept.size()));
            input = kept;
        }
        return Acceptable;
    }

private:
    int editId_;
};

bool IsFieldEdit(int id) {
    const auto& ip = CNetConfigDlg::kIpEdits;
    const auto& mac = CNetConfigDlg::kMacEdits;
    return std::find(ip.begin(), ip.end(), id) != ip.end() || std::find(mac.begin(), mac.end(), id) != mac.end();
}

QWidget* FieldEdit(const Control& control, QWidget* parent) {
    if (!IsFieldEdit(control.id)) return nullptr;
    QWidget* widget = CreateControlWidget(control, parent);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (edit) {
        // setValidator does not take ownership; the edit, as parent, deletes the filter.
        edit->setValidator(new TypedTextFilter(control.id, edit));
        edit->setAlignment(Qt::AlignCenter);
    }
    return widget;
}

}  // namespace

NetConfigView::NetConfigView(CNetConfigDlg& dialog, QWidget* owner) : WindowView(dialog, owner, FieldEdit) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromUtf8(CNetConfigDlg::kTitle).trimmed());
    setMask(RoundedRegion(size(), CNetConfigDlg::kCornerWidth, CNetConfigDlg::kCornerHeight));
    NameEdits(CNetConfigDlg::kIpEdits, CNetConfigDlg::kIpLabel);
    NameEdits(CNetConfigDlg::kMacEdits, CNetConfigDlg::kMacLabel);
}

void NetConfigView::NameEdits(std::span<const int> edits, int labelId) {
    const QString row = ControlText(Model().ItemText(labelId));
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (QWidget* edit = ControlWidget(edits[i])) edit->setAccessibleName(row + " " + QString::number(i + 1));
}

// The background drags the window, as a title bar would.
void NetConfigView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    manualDrag_ = true;
    // Where the frame was grabbed: a press at (500, 300) on a frame at (420, 280) stores (80, 20),
    // so a mouse at (510, 300) puts the frame at (430, 280).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void NetConfigView::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
}

void NetConfigView::mouseReleaseEvent(QMouseEvent*) { manualDrag_ = false; }

void NetConfigView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ToQColor(CNetConfigDlg::kFrameColor));
    // The outline reaches one pixel past the rectangle's width and height, so without this inset
    // the right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace mc
