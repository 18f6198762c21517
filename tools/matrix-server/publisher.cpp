#include "publisher.h"

namespace mc::server {

int Publisher::Subscribe(Listener listener) {
    listeners_[nextId_] = std::move(listener);
    return nextId_++;
}

void Publisher::Unsubscribe(int id) {
    listeners_.erase(id);
}

void Publisher::State(const QString& switcher, const QJsonObject& state) {
    QJsonObject& known = states_[switcher];
    if (known == state) return;
    known = state;
    Event(QJsonObject{{"type", "state"}, {"switcher", switcher}, {"state", state}});
}

void Publisher::Event(const QJsonObject& event) {
    // A listener may leave while it is told (a client gone): go over a copy.
    const std::map<int, Listener> listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (listeners_.count(id)) listener(event);
}

}  // namespace mc::server
