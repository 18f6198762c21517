#include "switcher_state.h"

#include "ports.h"

namespace mc::server {

QJsonObject SwitcherState::Routing() const {
    QJsonObject shown;
    for (int output = 1; output <= static_cast<int>(routing.size()); ++output)
        if (routing[output - 1] != 0) shown[OutputLetter(output)] = routing[output - 1];
    return shown;
}

QJsonObject SwitcherState::ToJson() const {
    QJsonObject json{{"name", name}, {"via", via}, {"link", link}, {"busy", busy}};
    if (!error.isEmpty()) json["error"] = error;
    if (!unreachableSince.isEmpty()) json["unreachable_since"] = unreachableSince;
    if (!lastSeen.isEmpty()) json["last_seen"] = lastSeen;
    if (RoutingKnown()) json["routing"] = Routing();
    const std::pair<const char*, const QJsonValue*> readings[] = {
        {"device", &device}, {"inputs", &inputs}, {"outputs", &outputs}, {"edid", &edid}, {"beep", &beep}};
    for (const auto& [key, value] : readings)
        if (!value->isUndefined()) json[key] = *value;
    return json;
}

}  // namespace mc::server
