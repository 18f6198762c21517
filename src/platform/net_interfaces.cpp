#include "platform/net_interfaces.h"

#include <algorithm>

namespace mc {

std::vector<std::string> BroadcastTargets(const std::vector<InterfaceAddress>& interfaces,
                                          const std::string& limitedSource) {
    std::vector<std::string> targets;
    std::string reachedLan;  // the broadcast address of the LAN the limited broadcast reaches
    if (!limitedSource.empty()) {
        targets.push_back(kLimitedBroadcast);
        for (const InterfaceAddress& i : interfaces)
            if (i.address == limitedSource) reachedLan = i.broadcast;
    }
    for (const InterfaceAddress& i : interfaces) {
        if (!i.up || !i.canBroadcast || i.broadcast.empty() || i.broadcast == reachedLan) continue;
        if (std::find(targets.begin(), targets.end(), i.broadcast) == targets.end()) targets.push_back(i.broadcast);
    }
    // Without a route and without a usable interface the limited broadcast is still tried, so the
    // result is never empty.
    if (targets.empty()) targets.push_back(kLimitedBroadcast);
    return targets;
}

}  // namespace mc
