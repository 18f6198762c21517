#include "qt/handle_notifier.h"

#include <windows.h>

#include <QWinEventNotifier>

namespace mc {

// An event object is only signalled or not: the callback gets the bits its watch asks for.
// A closed handle is the owner's to unwatch first, as under the loop's own wait.
struct HandleNotifier::System {
    bool read;
    bool write;
    Ready ready;
    QWinEventNotifier* notifier;

    int Asked() const { return (read ? HandleReadable : 0) | (write ? HandleWritable : 0); }
};

HandleNotifier::HandleNotifier(WaitHandle handle, bool read, bool write, Ready ready)
    : system_(new System{read, write, std::move(ready), nullptr}) {
    System* system = system_.get();
    system->notifier = new QWinEventNotifier(reinterpret_cast<HANDLE>(handle));
    QObject::connect(system->notifier, &QWinEventNotifier::activated, system->notifier, [system] {
        if (const int events = system->Asked()) system->ready(events, false);
    });
    system->notifier->setEnabled(read || write);
}

HandleNotifier::~HandleNotifier() {
    system_->notifier->setEnabled(false);
    QObject::disconnect(system_->notifier, nullptr, nullptr, nullptr);
    system_->notifier->deleteLater();
}

void HandleNotifier::Watch(bool read, bool write) {
    system_->read = read;
    system_->write = write;
    system_->notifier->setEnabled(read || write);
}

}  // namespace mc
