/*
 * Keeps weak references to the listeners and calls those whose watch still exists, so destroying
 * the object returned by Watch ends its notifications. After Fail, Watch returns null and the
 * existing watches are inactive.
 */
#include "sim/sim_port_watch.h"

#include <utility>

namespace mc::sim {

class SimPortNotifications::Watcher final : public PortWatch {
public:
    explicit Watcher(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
    bool Active() const override { return listener_->active; }

private:
    std::shared_ptr<Listener> listener_;
};

std::unique_ptr<PortWatch> SimPortNotifications::Watch(PortsChanged changed) {
    if (failed_) return nullptr;
    auto listener = std::make_shared<Listener>(Listener{std::move(changed)});
    listeners_.push_back(listener);
    return std::make_unique<Watcher>(std::move(listener));
}

template <typename Call>
void SimPortNotifications::ForEachListener(Call call) {
    std::erase_if(listeners_, [](const std::weak_ptr<Listener>& weak) { return weak.expired(); });
    // A copy: a listener's owner may start or end a watch from its callback.
    const std::vector<std::weak_ptr<Listener>> listeners = listeners_;
    // Locking one at a time skips a listener whose watch an earlier callback ended, and keeps the
    // current one alive during its call.
    for (const std::weak_ptr<Listener>& weak : listeners)
        if (std::shared_ptr<Listener> listener = weak.lock(); listener && listener->active) call(*listener);
}

void SimPortNotifications::Notify() {
    ForEachListener([](Listener& listener) { listener.changed(); });
}

void SimPortNotifications::Fail() {
    failed_ = true;
    ForEachListener([](Listener& listener) {
        // Cleared before the callback, so the owner finds Active() false when told.
        listener.active = false;
        listener.changed();
    });
}

}  // namespace mc::sim
