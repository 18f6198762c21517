#pragma once
// The server on an MQTT broker: every switcher's state as retained topics and as Home
// Assistant's discovery, told again whenever it changes (a rename re-publishes the
// discovery; the last preset gone takes the presets' select away) and whole after every connect; commands
// heard on the command topics queued on the switcher's session like the API's, a wrong one
// refused in the log and never run. The broker has been told a command was taken once it is
// heard, so one that finds the session's queue full waits here for its turn. A configuration the broker keeps under a switcher's node
// that the server no longer serves (a preset deleted while it was away) is taken away.

#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "mqtt_client.h"
#include "mqtt_config.h"
#include "mqtt_topics.h"
#include "publisher.h"
#include "switcher_board.h"

namespace mc::server {

class MqttBridge {
public:
    MqttBridge(const MqttConfig& config, SwitcherBoard& board, Publisher& publisher);
    ~MqttBridge();  // says "offline" and leaves the broker
    MqttBridge(const MqttBridge&) = delete;
    MqttBridge& operator=(const MqttBridge&) = delete;

    // False with `error` when the client cannot be set up.
    bool Start(QString& error);

private:
    void Connected();
    void Tell(const QString& switcher, const QJsonObject& state);
    void Heard(const MqttClient::Message& message);
    void Discovered(const MqttClient::Message& message);
    void Run(const MqttCommand& command);
    // Hands the switcher's waiting commands to its session while it takes them.
    void Feed(const QString& switcher);

    struct Waiting {
        Job job;
        QString what;  // for the log
    };
    static constexpr std::size_t kMaxWaiting = 1000;

    const MqttTopics topics_;
    SwitcherBoard& board_;
    Publisher& publisher_;
    MqttClient client_;
    int subscription_ = 0;
    std::map<QString, QByteArray> told_;                  // each topic's retained payload, as the broker has it
    std::map<QString, std::set<QString>> discoveryTold_;  // each switcher's discovery topics
    std::map<QString, std::deque<Waiting>> waiting_;      // in the order heard
};

// A line on the server's standard error, "matrix-server: TEXT".
void LogLine(const QString& text);

}  // namespace mc::server
