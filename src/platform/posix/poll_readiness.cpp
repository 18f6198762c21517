#include "platform/posix/poll_readiness.h"

#include <poll.h>

#include "platform/event_loop.h"

namespace mc {

int ReadinessFromPoll(short revents, bool read, bool write) {
    int events = 0;
    if (read && (revents & (POLLIN | POLLHUP)) != 0) events |= HandleReadable;
    if (write && (revents & POLLOUT) != 0) events |= HandleWritable;
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) events |= HandleError;
    return events;
}

}  // namespace mc
