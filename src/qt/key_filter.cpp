#include "qt/key_filter.h"

#include <QKeyEvent>

#include "platform/window.h"

namespace mc {

int CoreKeyFor(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Space:
            return kKeySpace;
        default:
            return 0;
    }
}

KeyFilter::KeyFilter(Window& window, QObject* parent) : QObject(parent), window_(window) {}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const int qtKey = static_cast<QKeyEvent*>(event)->key();
    const int coreKey = CoreKeyFor(qtKey);
    if (coreKey == 0) return false;
    // True only if this key's press was swallowed; a press that went on to Qt gets its release
    // too.
    if (type == QEvent::KeyRelease) return swallowed_.remove(qtKey);
    if (!window_.DispatchKeyDown(coreKey)) return false;
    swallowed_.insert(qtKey);
    return true;
}

}  // namespace mc
