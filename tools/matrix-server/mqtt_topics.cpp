#include "mqtt_topics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <algorithm>

#include "matrix/matrix_ids.h"
#include "platform/program_version.h"
#include "ports.h"

namespace mc::server {

namespace {

using matrix::kShownPorts;
constexpr qsizetype kMaxPayloadBytes = 128;

// QJsonObject keeps its keys sorted, so equal content gives equal bytes and the bridge can
// recognise an unchanged payload by comparing.
QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QString Fallback(int input) { return QStringLiteral("Input %1").arg(input); }

QJsonObject Device(const MqttTopics& topics, const QString& switcher, const QJsonObject& state) {
    QJsonObject device{{"identifiers", QJsonArray{topics.Node(switcher)}}, {"name", switcher}};
    const QJsonObject reported = state.value("device").toObject();
    const QString model = (reported.value("type").toString() + " " + reported.value("size").toString()).trimmed();
    if (!model.isEmpty()) device["model"] = model;
    if (!reported.value("version").toString().isEmpty()) device["sw_version"] = reported.value("version").toString();
    return device;
}

// What every entity of a switcher has: its id, its device and the server's availability,
// with the switcher's own beside it when `needsLink`.
QJsonObject Entity(const MqttTopics& topics, const QString& switcher, const QJsonObject& state, const QString& object,
                   const QString& name, bool needsLink) {
    QJsonArray availability{QJsonObject{{"topic", topics.Status()}}};
    // In the mode "all" an entity is available while each listed topic says "online", so a
    // switcher whose link is down disables its own entities and leaves other switchers' alone.
    if (needsLink) availability.append(QJsonObject{{"topic", topics.Of(switcher, "availability")}});
    return {{"name", name},
            {"unique_id", topics.Node(switcher) + "_" + object},
            {"availability", availability},
            {"availability_mode", "all"},
            {"device", Device(topics, switcher, state)},
            {"origin", QJsonObject{{"name", "matrix-server"}, {"sw_version", kProgramVersion}}}};
}

QString DiscoveryTopic(const MqttTopics& topics, const QString& component, const QString& switcher, const QString& object) {
    return topics.prefix + "/" + component + "/" + topics.Node(switcher) + "/" + object + "/config";
}

std::optional<int> InputOf(const QString& text, const QJsonObject& state) {
    // InputPort() is asked before the labels, so a text it accepts is not looked up as a name. The
    // list counts from 0 and inputs from 1, hence i + 1.
    if (const std::optional<int> input = InputPort(text)) return input;
    const QStringList labels = InputLabels(state);
    for (int i = 0; i < labels.size(); ++i)
        if (labels[i].compare(text, Qt::CaseInsensitive) == 0) return i + 1;
    return std::nullopt;
}

QString Quoted(const QStringList& texts) { return texts.isEmpty() ? QStringLiteral("none") : "\"" + texts.join("\", \"") + "\""; }

}  // namespace

QStringList InputLabels(const QJsonObject& state) {
    const QJsonObject names = state.value("names").toObject().value("inputs").toObject();
    QStringList given;
    for (int input = 1; input <= kShownPorts; ++input) given << names.value(QString::number(input)).toString().trimmed();
    QStringList labels;
    for (int input = 1; input <= kShownPorts; ++input) {
        const QString& name = given[input - 1];
        const auto same = [&name](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
        // The count includes the name itself, so 1 means no other input shares it. Inputs 1 and 2
        // named "Camera" and "camera" both fall back, to "Input 1" and "Input 2".
        bool usable = !name.isEmpty() && std::count_if(given.begin(), given.end(), same) == 1;
        // A name that reads as another input's number or fallback would point two ways: "3" on
        // input 2 gives "Input 2", while "3" on input 3 stands.
        for (int other = 1; other <= kShownPorts && usable; ++other)
            usable = other == input || (name != QString::number(other) && name.compare(Fallback(other), Qt::CaseInsensitive) != 0);
        labels << (usable ? name : Fallback(input));
    }
    return labels;
}

MqttMessages StateMessages(const MqttTopics& topics, const QString& switcher, const QJsonObject& state) {
    MqttMessages messages;
    const QString link = state.value("link").toString();
    messages[topics.Of(switcher, "link")] = link.toUtf8();
    messages[topics.Of(switcher, "availability")] = link == "up" ? "online" : "offline";
    const QStringList labels = InputLabels(state);
    const QJsonObject routing = state.value("routing").toObject();
    for (auto it = routing.begin(); it != routing.end(); ++it) {
        const int input = it.value().toInt();
        // An entry that is no number reads as 0 and is passed over; the test also keeps
        // labels[input - 1] inside the list.
        if (input < 1 || input > kShownPorts) continue;
        messages[topics.Of(switcher, "output/" + it.key())] = Json({{"input", input}, {"name", labels[input - 1]}});
    }
    if (state.contains("device")) messages[topics.Of(switcher, "device")] = Json(state.value("device").toObject());
    const QJsonObject edid = state.value("edid").toObject();
    for (auto it = edid.begin(); it != edid.end(); ++it)
        messages[topics.Of(switcher, "edid/" + it.key())] = it.value().toString().toUtf8();
    // With no active preset in the state the payload is empty, which, published as retained, makes
    // the broker drop the value it kept.
    messages[topics.Of(switcher, "active_preset")] = state.value("active_preset").toString().toUtf8();
    // Left out until the state holds true or false, so an unknown beep is not told as "off".
    if (state.value("beep").isBool()) messages[topics.Of(switcher, "beep")] = state.value("beep").toBool() ? "on" : "off";
    return messages;
}

MqttMessages DiscoveryMessages(const MqttTopics& topics, const QString& switcher, const QJsonObject& state) {
    MqttMessages messages;
    const QJsonObject outputNames = state.value("names").toObject().value("outputs").toObject();
    QJsonArray options;
    for (const QString& label : InputLabels(state)) options.append(label);
    for (int output = 1; output <= kShownPorts; ++output) {
        const QString letter = OutputLetter(output);
        const QString named = outputNames.value(letter).toString().trimmed();
        QJsonObject select = Entity(topics, switcher, state, "output_" + letter.toLower(),
                                    named.isEmpty() ? "Output " + letter : named, true);
        select["state_topic"] = topics.Of(switcher, "output/" + letter);
        select["value_template"] = "{{ value_json.name }}";
        select["command_topic"] = topics.Of(switcher, "output/" + letter + "/set");
        select["options"] = options;
        select["qos"] = 1;
        messages[DiscoveryTopic(topics, "select", switcher, "output_" + letter.toLower())] = Json(select);
    }
    // The presets as one select: a dashboard shows the active one by name and recalls by name.
    const QStringList presets = state.value("presets").toObject().keys();
    if (!presets.isEmpty()) {
        QJsonObject select = Entity(topics, switcher, state, "preset", "Preset", true);
        select["state_topic"] = topics.Of(switcher, "active_preset");
        select["value_template"] = "{{ value if value else 'None' }}";  // none active: unknown
        select["command_topic"] = topics.Of(switcher, "recall");
        select["options"] = QJsonArray::fromStringList(presets);
        select["qos"] = 1;
        messages[DiscoveryTopic(topics, "select", switcher, "preset")] = Json(select);
    }
    QJsonObject link = Entity(topics, switcher, state, "link", "Link", false);
    link["state_topic"] = topics.Of(switcher, "link");
    link["value_template"] = "{{ 'ON' if value == 'up' else 'OFF' }}";
    link["device_class"] = "connectivity";
    messages[DiscoveryTopic(topics, "binary_sensor", switcher, "link")] = Json(link);
    return messages;
}

// "matrix-server/hall/output/A/set" gives "hall"; a topic outside the root gives an empty name.
QString CommandSwitcher(const MqttTopics& topics, const QString& topic) {
    if (!topic.startsWith(topics.topic + "/")) return {};
    return topic.mid(topics.topic.size() + 1).section('/', 0, 0);
}

// A refusal returns nothing and sets `error`. The payload is tested first, its size before it is
// decoded; then the number and the names of the levels below the root pick the command,
// "hall/output/A/set" having four. Inputs and presets are looked up in `state`, which therefore
// has to be that of the switcher named in the topic.
std::optional<MqttCommand> ParseCommand(const MqttTopics& topics, const QString& topic, const QByteArray& payload,
                                        const QJsonObject& state, QString& error) {
    const QString switcher = CommandSwitcher(topics, topic);
    const QStringList parts = topic.mid(topics.topic.size() + 1).split('/');
    if (payload.size() > kMaxPayloadBytes) {
        error = QStringLiteral("the payload is longer than %1 bytes").arg(kMaxPayloadBytes);
        return std::nullopt;
    }
    // QString::fromUtf8() would quietly put replacement characters in place of bad bytes; the
    // decoder remembers that it met one, so hasError() is asked after the decoding.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = QString(decoder(payload)).trimmed();
    if (decoder.hasError() || text.contains(QChar(0))) {
        error = QStringLiteral("the payload is not UTF-8 text");
        return std::nullopt;
    }
    if (text.isEmpty()) {
        error = QStringLiteral("the payload is empty");
        return std::nullopt;
    }
    MqttCommand command;
    command.switcher = switcher;
    if (parts.size() == 4 && parts[1] == "output" && parts[3] == "set") {
        command.kind = MqttCommand::Kind::Route;
        command.output = parts[2];
        if (!OutputPort(command.output)) {
            error = QStringLiteral("there is no output \"%1\"; the outputs are A ... D").arg(command.output);
            return std::nullopt;
        }
        const std::optional<int> input = InputOf(text, state);
        if (!input) {
            error = QStringLiteral("\"%1\" is no input; give 1 ... 4 or one of %2").arg(text, Quoted(InputLabels(state)));
            return std::nullopt;
        }
        command.input = *input;
    } else if (parts.size() == 2 && parts[1] == "recall") {
        command.kind = MqttCommand::Kind::Recall;
        command.preset = text;
        const QJsonObject presets = state.value("presets").toObject();
        // Unlike input labels, "on" and "off", a preset's name has to match in case.
        if (!presets.contains(text)) {
            error = QStringLiteral("there is no preset \"%1\"; the presets are %2").arg(text, Quoted(presets.keys()));
            return std::nullopt;
        }
    } else if (parts.size() == 3 && parts[1] == "beep" && parts[2] == "set") {
        command.kind = MqttCommand::Kind::Beep;
        command.on = text.compare("on", Qt::CaseInsensitive) == 0;
        if (!command.on && text.compare("off", Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("\"%1\" is neither \"on\" nor \"off\"").arg(text);
            return std::nullopt;
        }
    } else {
        error = QStringLiteral("no command is taken on this topic");
        return std::nullopt;
    }
    return command;
}

}  // namespace mc::server
