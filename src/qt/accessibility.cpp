/*
 * Answers accessibility queries for widgets that are also an AccessibleFace. The first face
 * constructed installs FaceInterface as a Qt factory; for a face widget it makes a
 * CFaceAccessible, which puts each question to the face and falls back on QAccessibleWidget.
 * AnnounceChanges works the other way and sends Qt an event when the name or selection differs
 * from what was last announced.
 */
#include "qt/accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace mc {
namespace {

// Reads the face afresh at every question: a widget being destroyed is no longer a face,
// and then answers as a plain widget.
class CFaceAccessible : public QAccessibleWidget {
public:
    explicit CFaceAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        const AccessibleFace* face = Face();
        return face ? face->AccessibleRole() : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override {
        const AccessibleFace* face = Face();
        if (!face) return QAccessibleWidget::text(kind);
        // Worked out for every kind of text, since the description is compared with it below.
        const QString name = widget()->accessibleName().isEmpty() ? face->AccessibleName()
                                                                  : widget()->accessibleName();
        if (kind == QAccessible::Name) return name;
        // A tooltip that only repeats the name would be read twice.
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            widget()->toolTip() == name)
            return {};
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The face adds its bits to those Qt has already filled in.
        if (const AccessibleFace* face = Face()) face->AddAccessibleState(state);
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (const AccessibleFace* face = Face(); face && face->Pressable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        AccessibleFace* face = Face();
        if (action == pressAction() && face && face->Pressable()) {
            // On a disabled widget the press action is used up without effect and does not go on
            // to the base class.
            if (widget()->isEnabled()) face->Press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // A cast across to the widget's other base class, which depends on its run-time type: once the
    // derived part is destroyed it gives null.
    AccessibleFace* Face() const { return dynamic_cast<AccessibleFace*>(widget()); }
};

QAccessibleInterface* FaceInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Null lets Qt go on to its other factories, so widgets without a face keep their standard
    // interface.
    return widget && dynamic_cast<AccessibleFace*>(object) ? new CFaceAccessible(widget) : nullptr;
}

}  // namespace

AccessibleFace::AccessibleFace() {
    // The initialiser of a local static runs once, however many faces are made, so the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(FaceInterface);
        return true;
    }();
    (void)installed;
}

void AccessibleFace::TakeOverInterface(QWidget& self) {
    // The query returns the interface Qt keeps for the widget, or makes one. If it is not ours,
    // deleting it by its id empties Qt's cache, and the next query goes through FaceInterface
    // again.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&self);
    if (made && !dynamic_cast<CFaceAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void AccessibleFace::AnnounceChanges(QWidget& self) {
    const QString name = AccessibleName();
    if (name != announcedName_) {
        // Stored before the event goes out, so a call made while it is handled does not announce
        // the same name twice.
        announcedName_ = name;
        QAccessibleEvent event(&self, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Starts blank and takes only the face's own bits. As announcedSelected_ begins false, a face
    // that starts unselected announces nothing.
    QAccessible::State now;
    AddAccessibleState(now);
    if (now.selected != announcedSelected_) {
        announcedSelected_ = now.selected;
        QAccessible::State changed;
        // Marks which bit changed, not its new value, so it is true for a deselection as well.
        changed.selected = true;
        QAccessibleStateChangeEvent event(&self, changed);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace mc
