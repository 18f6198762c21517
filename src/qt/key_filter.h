#pragma once
// Hands Enter, Escape and Space to the core window before Qt sees them, and drops the key
// when the window swallows it (press and the matching release, so no button fires).

#include <QObject>
#include <QSet>

namespace mc {

class Window;

class KeyFilter : public QObject {
public:
    KeyFilter(Window& window, QObject* parent);
    // Watches `object` (a view and each of its control widgets).
    void Watch(QObject& object) { object.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window& window_;
    QSet<int> swallowed_;  // Qt keys whose press was dropped, until released
};

// The core's key code for a Qt key, or 0 for keys the core does not filter.
int CoreKeyFor(int qtKey);

}  // namespace mc
