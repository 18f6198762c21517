#pragma once
// The one place changes leave the server: every switcher's state as the HTTP API shows it,
// and every event. Listeners (the live stream; a message broker's bridge would be another)
// hear each change once, in order, on the main thread.

#include <QJsonObject>
#include <functional>
#include <map>

namespace mc::server {

class Publisher {
public:
    // {"type": "state", "switcher": NAME, "state": {...}} when a switcher's state changed;
    // {"type": "salvo", "switcher": NAME, ...} for each step of a salvo or preset.
    using Listener = std::function<void(const QJsonObject& event)>;

    int Subscribe(Listener listener);
    void Unsubscribe(int id);

    // The state of `switcher` as it is now; told to the listeners only when it differs from
    // what they heard last.
    void State(const QString& switcher, const QJsonObject& state);
    void Event(const QJsonObject& event);

    QJsonObject StateOf(const QString& switcher) const {
        return states_.count(switcher) ? states_.at(switcher) : QJsonObject{};
    }

private:
    std::map<QString, QJsonObject> states_;
    std::map<int, Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace mc::server
