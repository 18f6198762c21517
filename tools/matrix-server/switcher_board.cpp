/*
 * Keeps one session per configured switcher and joins what each reports with the names and presets
 * the store holds for it; the publisher gets the joined state. A new reading replaces the kept
 * one. Republish() builds the state afresh from the kept reading, so it also serves when only the
 * store or the queue changed.
 */
#include "switcher_board.h"

namespace mc::server {

QJsonValue ActivePreset(const QJsonObject& presets, const QJsonObject& routing) {
    QJsonValue active = QJsonValue::Null;
    qsizetype best = 0;
    for (auto it = presets.begin(); it != presets.end(); ++it) {
        const QJsonObject wanted = it.value().toObject().value("routing").toObject();
        // An empty routing would match everything, so it is passed over. With `<=` a later preset
        // needs more outputs to win: of two matching presets with two outputs each, the first by
        // key stays.
        if (wanted.isEmpty() || wanted.size() <= best) continue;
        bool matches = true;
        for (auto out = wanted.begin(); out != wanted.end() && matches; ++out)
            matches = routing.value(out.key()) == out.value();
        if (matches) {
            active = it.key();
            best = wanted.size();
        }
    }
    return active;
}

SwitcherBoard::SwitcherBoard(const ServerConfig& config, PresetStore& store, Publisher& publisher,
                             SwitcherSession::ToMain toMain)
    : store_(store), publisher_(publisher) {
    for (const SwitcherConfig& switcher : config.switchers) {
        const QString name = switcher.name;
        order_.push_back(name);
        readings_[name] =
            QJsonObject{{"name", name}, {"via", switcher.via}, {"link", "connecting"}};
        // Runs before the session exists, so the name has a published state before the first
        // reading comes; "queued" is 0 here.
        Republish(name);
        sessions_[name] = std::make_unique<SwitcherSession>(
            switcher, config.readbackSeconds, toMain,
            [this, name](const QJsonObject& reading) { SessionState(name, reading); },
            [this](const QJsonObject& event) { publisher_.Event(event); });
    }
}

QJsonArray SwitcherBoard::List() const {
    QJsonArray list;
    for (const QString& name : order_) list.append(State(name));
    return list;
}

void SwitcherBoard::SessionState(const QString& name, const QJsonObject& reading) {
    readings_[name] = reading;
    Republish(name);
}

void SwitcherBoard::Republish(const QString& name) {
    QJsonObject state = readings_[name];
    const QJsonObject presets = store_.Presets(name);
    state["names"] = store_.Names(name);
    state["presets"] = presets;
    state["active_preset"] = ActivePreset(presets, state.value("routing").toObject());
    state["queued"] = sessions_.count(name) ? sessions_.at(name)->Pending() : 0;
    publisher_.State(name, state);
}

}  // namespace mc::server
