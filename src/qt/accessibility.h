#pragma once
// What screen readers and UI automation learn of the widgets the view paints or shapes
// itself. Such a widget is also a AccessibleFace: it says its role, name and extra state,
// and one interface of ours reads them. Standard widgets keep Qt's own interfaces.

#include <QAccessible>
#include <QString>

class QWidget;

namespace mc {

class AccessibleFace {
public:
    // The first face made lets our interface stand for every face.
    AccessibleFace();
    virtual ~AccessibleFace() = default;
    AccessibleFace(const AccessibleFace&) = delete;
    AccessibleFace& operator=(const AccessibleFace&) = delete;

    virtual QAccessible::Role AccessibleRole() const = 0;
    // What the control shows, in words. An accessibleName set on the widget comes first.
    virtual QString AccessibleName() const = 0;
    // State beyond what every widget has (enabled, focus, visibility): checked, selected.
    virtual void AddAccessibleState(QAccessible::State& /*state*/) const {}
    // The press action of automation, for faces that act when pressed.
    virtual bool Pressable() const { return false; }
    virtual void Press() {}

    // Tells screen readers whether the name or the selection changed since last told, which
    // Qt cannot know of for a face (`self` is the widget of this face).
    void AnnounceChanges(QWidget& self);

protected:
    // Qt makes and keeps its standard interface for a widget that reports a change while its
    // base part is being built; the widget's constructor ends with this to put ours in its
    // place.
    void TakeOverInterface(QWidget& self);

private:
    QString announcedName_;
    bool announcedSelected_ = false;
};

}  // namespace mc
