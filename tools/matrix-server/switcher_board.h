#pragma once
// The server's switchers on the main thread: one session each, the names and presets of the
// store, and the state the publisher tells: the session's reading with the names, the
// presets and the one whose routing matches the routing read back ("active_preset").

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <memory>

#include "preset_store.h"
#include "publisher.h"
#include "server_config.h"
#include "switcher_session.h"

namespace mc::server {

class SwitcherBoard {
public:
    SwitcherBoard(const ServerConfig& config, PresetStore& store, Publisher& publisher,
                  SwitcherSession::ToMain toMain);

    bool Has(const QString& name) const { return sessions_.count(name) != 0; }
    QJsonArray List() const;
    QJsonObject State(const QString& name) const { return publisher_.StateOf(name); }
    SwitcherSession& Session(const QString& name) { return *sessions_.at(name); }
    PresetStore& Store() { return store_; }

    // The store or the queue changed for `name`: its state is told again.
    void Republish(const QString& name);
    // A preset of `name` was recalled (it wins a tie for the active one) or renamed.
    void Recalled(const QString& name, const QString& preset);
    void Renamed(const QString& name, const QString& from, const QString& to);

    // Every session answers what it holds with 503 and ends its waits (SwitcherSession::Stop).
    void StopSessions() {
        for (auto& [name, session] : sessions_) session->Stop();
    }
    // Ends every session (their threads joined) before the rest goes.
    void Stop() { sessions_.clear(); }

private:
    void SessionState(const QString& name, const SwitcherState& reading);

    PresetStore& store_;
    Publisher& publisher_;
    std::map<QString, SwitcherState> readings_;
    std::map<QString, QString> recalled_;  // each switcher's preset recalled last
    std::map<QString, std::unique_ptr<SwitcherSession>> sessions_;
    std::vector<QString> order_;  // as the configuration lists them
};

// The name of the preset whose every output carries the input `routing` shows; of several,
// the one with most outputs, then `recalledLast`, then the first by name. Null when none does.
QJsonValue ActivePreset(const QJsonObject& presets, const QJsonObject& routing,
                        const QString& recalledLast = {});

}  // namespace mc::server
