#pragma once
// What the server says on MQTT and what it takes, as pure functions of a switcher's state
// (the publisher's: reading, names, presets). Under the topic T (default "matrix-server"):
//   T/status                    "online" / "offline" (the last will): the server itself
//   T/<sw>/availability         "online" while the switcher's link is up, else "offline"
//   T/<sw>/link                 "up", "down" or "connecting"
//   T/<sw>/output/<A..D>        {"input": 2, "name": "Laptop"}
//   T/<sw>/device               {"type": ..., "size": ..., "version": ...}
//   T/<sw>/edid/<1..4>          the EDID page's line of that input
//   T/<sw>/active_preset        the preset the routing matches, or nothing
//   T/<sw>/beep                 "on" or "off", once the server has set it
// and the commands T/<sw>/output/<A..D>/set (an input's number or name), T/<sw>/recall (a
// preset's name), T/<sw>/beep/set ("on" or "off"). Home Assistant's discovery goes under
// its prefix: a select for each output, one for the presets, a binary sensor for the
// link, all one device.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace mc::server {

struct MqttTopics {
    QString topic;     // the switchers' own topics
    QString prefix;    // the discovery prefix
    QString clientId;  // the root of the unique ids

    QString Status() const { return topic + "/status"; }
    // The switcher's node in the discovery, and every configuration under it.
    QString Node(const QString& switcher) const { return clientId + "_" + switcher; }
    QString DiscoveryOf(const QString& switcher) const { return prefix + "/+/" + Node(switcher) + "/+/config"; }
    QString Of(const QString& switcher, const QString& rest) const { return topic + "/" + switcher + "/" + rest; }
    // The command topics, as subscribed to.
    QStringList Commands() const { return {Of("+", "output/+/set"), Of("+", "recall"), Of("+", "beep/set")}; }
};

using MqttMessages = std::map<QString, QByteArray>;  // topic: retained payload

// The switcher's retained state topics.
MqttMessages StateMessages(const MqttTopics& topics, const QString& switcher, const QJsonObject& state);
// Its discovery configurations.
MqttMessages DiscoveryMessages(const MqttTopics& topics, const QString& switcher, const QJsonObject& state);

// The options of an output's select: each input's name, or "Input N" when it has none, or
// one that another input has too, or one that reads as another input's number.
QStringList InputLabels(const QJsonObject& state);

struct MqttCommand {
    enum class Kind { Route, Recall, Beep };
    QString switcher;
    Kind kind = Kind::Route;
    QString output;  // Route: "A" ... "D"
    int input = 0;   // Route: 1 ... 4
    QString preset;  // Recall
    bool on = false; // Beep
};

// The switcher a command topic names ("" when the topic is none of ours).
QString CommandSwitcher(const MqttTopics& topics, const QString& topic);
// A command heard on `topic` for the switcher whose state is `state`; nothing, with
// `error`, when the topic or the payload is wrong.
std::optional<MqttCommand> ParseCommand(const MqttTopics& topics, const QString& topic, const QByteArray& payload,
                                        const QJsonObject& state, QString& error);

}  // namespace mc::server
