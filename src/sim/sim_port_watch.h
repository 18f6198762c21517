#pragma once
// Port notifications for virtual-time tests: every watch hears of each port attached or
// unplugged, at once, and the notifications can be made to fail as the kernel's can.

#include <memory>
#include <vector>

#include "platform/port_watch.h"

namespace mc::sim {

class SimPortNotifications {
public:
    // Null once the notifications have failed.
    std::unique_ptr<PortWatch> Watch(PortsChanged changed);
    // A port came or went.
    void Notify();
    // No watch can be had any more, and each live one fails, telling its owner once.
    void Fail();

private:
    struct Listener {
        PortsChanged changed;
        bool active = true;
    };
    class Watcher;

    // Drops the listeners whose watch has gone; the others get `call`.
    template <typename Call>
    void ForEachListener(Call call);

    bool failed_ = false;
    std::vector<std::weak_ptr<Listener>> listeners_;
};

}  // namespace mc::sim
