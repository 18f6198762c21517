#include "qt/handle_notifier.h"

#include <poll.h>

#include <QSocketNotifier>

#include "platform/posix/poll_readiness.h"

namespace mc {

// A notifier says only "read" or "write": poll() gives the whole state, so the callback gets
// the same bits as on the other loops.
struct HandleNotifier::System {
    int fd;
    bool read;
    bool write;
    Ready ready;
    QSocketNotifier* readNotifier;
    QSocketNotifier* writeNotifier;

    QSocketNotifier* Make(QSocketNotifier::Type type, bool enabled) {
        auto* notifier = new QSocketNotifier(fd, type);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { Fire(); });
        notifier->setEnabled(enabled);
        return notifier;
    }

    void Fire() {
        pollfd state{fd, static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
        if (::poll(&state, 1, 0) <= 0) return;
        const int events = ReadinessFromPoll(state.revents, read, write);
        if (events != 0) ready(events, (state.revents & POLLNVAL) != 0);
    }
};

HandleNotifier::HandleNotifier(WaitHandle handle, bool read, bool write, Ready ready)
    : system_(new System{static_cast<int>(handle), read, write, std::move(ready), nullptr, nullptr}) {
    system_->readNotifier = system_->Make(QSocketNotifier::Read, read);
    system_->writeNotifier = system_->Make(QSocketNotifier::Write, write);
}

HandleNotifier::~HandleNotifier() {
    for (QSocketNotifier* notifier : {system_->readNotifier, system_->writeNotifier}) {
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
}

void HandleNotifier::Watch(bool read, bool write) {
    system_->read = read;
    system_->write = write;
    system_->readNotifier->setEnabled(read);
    system_->writeNotifier->setEnabled(write);
}

}  // namespace mc
