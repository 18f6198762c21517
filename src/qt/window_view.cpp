#include "qt/window_view.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>
#include <iterator>

#include "qt/control_labels.h"
#include "qt/control_widgets.h"
#include "qt/key_filter.h"
#include "qt/segment_display_widget.h"
#include "qt/skin_button_widget.h"
#include "qt/view_units.h"

namespace mc {

WindowView::WindowView(Window& window, QWidget* parent, WidgetFactory factory)
    : QWidget(parent), window_(window), keys_(new KeyFilter(window, this)), factory_(std::move(factory)) {
    setFont(ViewFont(font()));
    const DialogTemplate& t = window.Template();
    setFixedSize(UnitsToPixels(t.width, t.height));
    setWindowTitle(ToQString(t.caption));
    keys_->Watch(*this);
    BuildControls();
    window_.SetObserver(this);
    TakeOverInterface(*this);
}

WindowView::~WindowView() {
    if (window_.Observer() == this) window_.SetObserver(nullptr);
}

QWidget* WindowView::ControlWidget(int id) const {
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second.data();
}

void WindowView::BuildControls() {
    // A control hidden at the start gets its widget when first shown: a window does not pay
    // at its start for the many it never shows.
    for (const ControlTemplate& t : window_.Template().controls) {
        if (const int namingId = NamingControl(window_.Template(), t.id)) namedBy_[t.id] = namingId;
        if (window_.Item(t.id).visible) BuildControl(t.id);
    }
    for (const auto& [id, namingId] : namedBy_) NameAfterNeighbour(id, namingId);
}

QWidget* WindowView::BuildControl(int id) {
    const Control& control = window_.Item(id);
    QWidget* widget = factory_ ? factory_(control, this) : nullptr;
    if (!widget) widget = CreateSkinnedWidget(control);
    if (!widget) widget = CreateControlWidget(control, this);
    // Template order is the stacking order; group boxes go beneath what they frame.
    if (qobject_cast<QGroupBox*>(widget)) widget->lower();
    ApplyAllControlState(*widget, control);
    ConnectInput(*widget, control);
    keys_->Watch(*widget);
    widgets_[id] = widget;
    return widget;
}

// A widget built when its control is first shown takes the control's place among the
// others: beneath the controls after it in the template, after those before it in the
// focus chain.
void WindowView::BuildShownControl(int id) {
    QWidget* widget = BuildControl(id);
    const std::vector<ControlTemplate>& controls = window_.Template().controls;
    const auto at = std::find_if(controls.begin(), controls.end(), [id](const ControlTemplate& t) { return t.id == id; });
    for (auto before = std::make_reverse_iterator(at); before != controls.rend(); ++before)
        if (QWidget* previous = ControlWidget(before->id)) {
            QWidget::setTabOrder(previous, widget);
            break;
        }
    if (!qobject_cast<QGroupBox*>(widget))
        for (auto after = at + 1; after != controls.end(); ++after)
            if (QWidget* next = ControlWidget(after->id); next && !qobject_cast<QGroupBox*>(next)) {
                widget->stackUnder(next);
                break;
            }
    for (const auto& [named, namingId] : namedBy_)
        if (named == id || namingId == id) NameAfterNeighbour(named, namingId);
}

void WindowView::NameAfterNeighbour(int id, int namingId) {
    QWidget* widget = ControlWidget(id);
    if (!widget) return;  // built when first shown
    const QString name = ControlText(window_.ItemText(namingId));
    widget->setAccessibleName(name);
    // Some platforms name a drop-down list after its shown entry; there the label is read
    // as its description.
    if (qobject_cast<QComboBox*>(widget)) widget->setAccessibleDescription(name);
    if (auto* label = qobject_cast<QLabel*>(ControlWidget(namingId))) label->setBuddy(widget);
}

QWidget* WindowView::CreateSkinnedWidget(const Control& control) {
    QWidget* widget = nullptr;
    if (CSkinButton* button = CSkinButton::Find(window_, control.id)) widget = new SkinButtonWidget(*button, this);
    else if (CSegmentDisplay* display = CSegmentDisplay::Find(window_, control.id))
        widget = new SegmentDisplayWidget(*display, this);
    if (widget) widget->setGeometry(UnitsToPixels(control.rect));
    return widget;
}

void WindowView::ConnectInput(QWidget& widget, const Control& control) {
    const int id = control.id;
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        connect(combo, &QComboBox::activated, this, [this, id](int index) { window_.SelectItem(id, index); });
        if (combo->isEditable())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { window_.TypeListText(id, text.toStdString()); });
    } else if (auto* list = qobject_cast<QListWidget*>(&widget)) {
        connect(list, &QListWidget::currentRowChanged, this, [this, id](int row) { window_.SelectItem(id, row); });
    } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        connect(line, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { window_.SetItemText(id, text.toStdString()); });
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget); edit && !edit->isReadOnly()) {
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, id, edit] { window_.SetItemText(id, edit->toPlainText().toStdString()); });
    }
}

void WindowView::OnClicked(int id) {
    // Qt has already toggled a checkable button; the model decides, so put its state back
    // once the command has run (it may have run a modal box in between).
    QPointer<QWidget> widget = ControlWidget(id);
    window_.Click(id);
    if (widget && window_.HasItem(id)) ApplyControlState(*widget, window_.Item(id), ControlChange::Check);
}

void WindowView::ControlChanged(Window& window, int controlId, ControlChange change) {
    if (QWidget* widget = ControlWidget(controlId)) ApplyControlState(*widget, window.Item(controlId), change);
    else if (change == ControlChange::Visible && window.HasItem(controlId) && window.Item(controlId).visible)
        BuildShownControl(controlId);
    if (change != ControlChange::Text) return;
    for (const auto& [id, namingId] : namedBy_)
        if (namingId == controlId) NameAfterNeighbour(id, namingId);
    if (textTap_) textTap_(window, controlId);
}

QAccessible::Role WindowView::AccessibleRole() const {
    if (!isWindow()) return QAccessible::PropertyPage;
    return windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
}

QString WindowView::AccessibleName() const { return isWindow() ? windowTitle() : QString(); }

// A dialog of its own (the About box) opens centred over the window that owns it, as a
// dialog does wherever the window manager does not place it.
void WindowView::WindowShown(Window&, bool visible) {
    if (visible && isWindow() && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    setVisible(visible);
}

int WindowView::ControlIdOf(const QWidget* widget) const {
    for (const auto& [id, w] : widgets_)
        if (w == widget) return id;
    return 0;
}

void WindowView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void WindowView::keyPressEvent(QKeyEvent* event) {
    if (isWindow() && window_.InModal()) {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && window_.HasItem(kOkId)) {
            window_.Click(kOkId);
            return;
        }
        if (key == Qt::Key_Escape) {
            window_.EndDialog();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void WindowView::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (window_.DispatchKeyDown(kKeyEscape)) return;
    if (window_.InModal()) window_.EndDialog();
    else window_.Hide();
}

}  // namespace mc
