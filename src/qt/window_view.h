#pragma once
// WindowView: the Qt face of one core Window. One widget per control of the window's
// template, kept in step with the model through WindowObserver; clicks, list selections,
// typed text and the filtered keys go back to the model. To screen readers a view is a
// window (its caption its name) or, inside another view, a page; a text box or list without
// a caption is named after the static text or group box that labels it.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/window.h"
#include "qt/accessibility.h"

namespace mc {

class KeyFilter;

class WindowView : public QWidget, public WindowObserver, public AccessibleFace {
public:
    // Makes the widget for a control when the default one will not do; null for the default.
    using WidgetFactory = std::function<QWidget*(const Control& control, QWidget* parent)>;

    // The window must be created (it has its control table). The view observes it until
    // destroyed; it starts hidden and follows the window's Show and Hide from then on.
    explicit WindowView(Window& window, QWidget* parent = nullptr, WidgetFactory factory = {});
    ~WindowView() override;

    Window& Model() const { return window_; }
    // The widget of a control, or null (also while a control hidden from the start has never
    // been shown).
    QWidget* ControlWidget(int id) const;

    void ControlChanged(Window& window, int controlId, ControlChange change) override;
    void WindowShown(Window& window, bool visible) override;

    // Told of every text change of the window's controls after the view has drawn it (the
    // protocol log reads the byte logs so).
    using TextTap = std::function<void(Window& window, int controlId)>;
    void SetTextTap(TextTap tap) { textTap_ = std::move(tap); }

    QAccessible::Role AccessibleRole() const override;
    QString AccessibleName() const override;

    // The command id of a dialog's OK button.
    static constexpr int kOkId = 1;

protected:
    // The control id of one of this view's control widgets, or 0.
    int ControlIdOf(const QWidget* widget) const;

    // A press on the window's own background stays with this window.
    void mousePressEvent(QMouseEvent* event) override;
    // Keys the window lets through: Enter and Escape act as a dialog's OK and cancel.
    void keyPressEvent(QKeyEvent* event) override;
    // The window system's close is Escape: refused by windows that swallow it.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildControl(int id);
    void BuildShownControl(int id);
    // The face of a control that a skinned-control model has taken over, or null.
    QWidget* CreateSkinnedWidget(const Control& control);
    void ConnectInput(QWidget& widget, const Control& control);
    void NameAfterNeighbour(int id, int namingId);
    void OnClicked(int id);

    Window& window_;
    KeyFilter* keys_;
    WidgetFactory factory_;
    std::map<int, QPointer<QWidget>> widgets_;
    std::map<int, int> namedBy_;  // control id -> id of the static text or group box naming it
    TextTap textTap_;
};

}  // namespace mc
