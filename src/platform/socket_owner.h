#pragma once
// Who a real socket's readiness goes to: the owner window, the message it registered and the
// events it asked for, with the handle the notifications carry. Handles are never reused,
// so a notification still queued for a closed socket cannot be taken for one about its
// successor (the system's own numbers are reused at once).

#include "platform/event_loop.h"
#include "platform/socket.h"
#include "platform/window.h"

namespace mc {

class SocketOwner {
public:
    explicit SocketOwner(EventLoop& loop) : loop_(loop), handle_(NextHandle()) {}

    SocketHandle Handle() const { return handle_; }

    void Register(Window& owner, MessageId msg, int events) {
        owner_ = owner.Handle();
        msg_ = msg;
        events_ = events;
    }
    bool Wants(int event) const { return owner_ != 0 && (events_ & event) != 0; }

    // Queues `event` (and its error) for the owner, if it asked for it.
    void Post(int event, int error) {
        if (Wants(event)) loop_.Post(owner_, msg_, handle_, MakeLParam(event, error));
    }

private:
    static SocketHandle NextHandle();

    EventLoop& loop_;
    const SocketHandle handle_;
    WindowId owner_ = 0;
    MessageId msg_ = 0;
    int events_ = 0;
};

}  // namespace mc
