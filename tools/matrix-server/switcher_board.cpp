#include "switcher_board.h"

namespace mc::server {

QJsonValue ActivePreset(const QJsonObject& presets, const QJsonObject& routing,
                        const QString& recalledLast) {
    QJsonValue active = QJsonValue::Null;
    qsizetype best = 0;
    for (auto it = presets.begin(); it != presets.end(); ++it) {  // in the order of the names
        const QJsonObject wanted = it.value().toObject().value("routing").toObject();
        const bool beatsTie = it.key() == recalledLast;
        if (wanted.isEmpty() || wanted.size() < best || (wanted.size() == best && !beatsTie))
            continue;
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
        SwitcherState& reading = readings_[name];
        reading.name = name;
        reading.via = switcher.via;
        Republish(name);
        sessions_[name] = std::make_unique<SwitcherSession>(
            switcher, config.readbackMs, toMain,
            [this, name](const SwitcherState& reading) { SessionState(name, reading); },
            [this](const QJsonObject& event) { publisher_.Event(event); });
    }
}

QJsonArray SwitcherBoard::List() const {
    QJsonArray list;
    for (const QString& name : order_) list.append(State(name));
    return list;
}

void SwitcherBoard::SessionState(const QString& name, const SwitcherState& reading) {
    readings_[name] = reading;
    Republish(name);
}

void SwitcherBoard::Recalled(const QString& name, const QString& preset) {
    recalled_[name] = preset;
}

void SwitcherBoard::Renamed(const QString& name, const QString& from, const QString& to) {
    if (recalled_[name] == from) recalled_[name] = to;
    Republish(name);
}

void SwitcherBoard::Republish(const QString& name) {
    // Made afresh each time: see switcher_state.h.
    const SwitcherState& reading = readings_[name];
    const QJsonObject presets = store_.Presets(name);
    QJsonObject state = reading.ToJson();
    state["names"] = store_.Names(name);
    state["presets"] = presets;
    state["active_preset"] = ActivePreset(presets, reading.Routing(), recalled_[name]);
    state["queued"] = sessions_.count(name) ? sessions_.at(name)->Pending() : 0;
    publisher_.State(name, state);
}

}  // namespace mc::server
