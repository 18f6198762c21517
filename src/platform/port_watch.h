#pragma once
// Tells when a COM port may have come or gone, so that the port listing runs only then
// instead of asking after every port twice a second. Real: on Linux inotify on the folders
// that hold the ports' devices, the port map and the links between them; on Windows a change
// of the registry's list of serial ports. Simulated: src/sim.

#include <functional>
#include <memory>

namespace mc {

class EventLoop;

class PortWatch {
public:
    virtual ~PortWatch() = default;
    // False once the notifications have failed; the watch's last call of `changed` says so,
    // and the lister goes back to polling.
    virtual bool Active() const = 0;
};

using PortsChanged = std::function<void()>;

// Calls `changed` on the loop's thread after a change in a folder of the ports' devices or of
// the port map, or in the registry's list (a burst of changes may come as one call). Null
// where the system gives no notifications.
std::unique_ptr<PortWatch> WatchSystemPorts(EventLoop& loop, PortsChanged changed);

}  // namespace mc
