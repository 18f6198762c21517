#include "mqtt_bridge.h"

#include <cstdio>

#include "switcher_jobs.h"

namespace mc::server {

namespace {

const QByteArray kOnline = "online";
const QByteArray kOffline = "offline";

QString Describe(const MqttCommand& command) {
    switch (command.kind) {
        case MqttCommand::Kind::Route: return QStringLiteral("route input %1 to output %2").arg(command.input).arg(command.output);
        case MqttCommand::Kind::Recall: return QStringLiteral("recall preset \"%1\"").arg(command.preset);
        case MqttCommand::Kind::Beep: return command.on ? QStringLiteral("beep on") : QStringLiteral("beep off");
    }
    return {};
}

}  // namespace

void LogLine(const QString& text) {
    std::fprintf(stderr, "matrix-server: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// topics_ is declared ahead of client_ and so is ready when the will's topic is taken from it.
// kOffline serves as both the will and the farewell, so a lost server and an orderly exit leave
// the same status behind.
MqttBridge::MqttBridge(const MqttConfig& config, SwitcherBoard& board, Publisher& publisher)
    : topics_{config.topic, config.prefix, config.clientId},
      board_(board),
      publisher_(publisher),
      client_(config, topics_.Status(), kOffline, [this] { Connected(); },
              [this](const MqttClient::Message& message) { Heard(message); }, &LogLine) {
    subscription_ = publisher_.Subscribe([this](const QJsonObject& event) {
        if (event.value("type").toString() != "state") return;
        const QString switcher = event.value("switcher").toString();
        Tell(switcher, event.value("state").toObject());
        Feed(switcher);  // a place may have freed behind the API's commands
    });
}

MqttBridge::~MqttBridge() {
    // Unsubscribing first keeps a state event from publishing through a client that is leaving.
    publisher_.Unsubscribe(subscription_);
    client_.Leave(topics_.Status(), kOffline);
}

bool MqttBridge::Start(QString& error) { return client_.Start(error); }

// discoveryTold_ is kept while told_ is cleared: a preset deleted during an outage is still listed
// there, so Tell() sends the empty configuration that removes its button.
void MqttBridge::Connected() {
    // The broker may have lost what was retained (restarted without its store): all again.
    told_.clear();
    for (const QString& pattern : topics_.Commands()) client_.Subscribe(pattern);
    client_.Publish(topics_.Status(), kOnline, true);
    for (const QJsonValue& value : board_.List()) {
        const QString name = value.toObject().value("name").toString();
        Tell(name, value.toObject());
        client_.Subscribe(topics_.DiscoveryOf(name));  // what it retains there comes after what was told
    }
}

void MqttBridge::Tell(const QString& switcher, const QJsonObject& state) {
    if (!client_.IsConnected()) return;
    MqttMessages messages = StateMessages(topics_, switcher, state);
    const MqttMessages discovery = DiscoveryMessages(topics_, switcher, state);
    // An entity gone (a preset deleted) is taken away by an empty retained configuration.
    std::set<QString>& discoveryTold = discoveryTold_[switcher];
    for (const QString& topic : discoveryTold)
        if (!discovery.count(topic)) messages[topic] = QByteArray();
    discoveryTold.clear();
    for (const auto& [topic, payload] : discovery) {
        messages[topic] = payload;
        discoveryTold.insert(topic);
    }
    for (const auto& [topic, payload] : messages) {
        auto known = told_.find(topic);
        // When the beep alone changes, the switcher's other payloads compare equal and one message
        // goes out instead of the whole set.
        if (known != told_.end() && known->second == payload) continue;
        told_[topic] = payload;
        client_.Publish(topic, payload, true);
    }
}

void MqttBridge::Heard(const MqttClient::Message& message) {
    if (message.topic.startsWith(topics_.prefix + "/")) return Discovered(message);
    const QString switcher = CommandSwitcher(topics_, message.topic);
    QString error;
    std::optional<MqttCommand> command;
    if (message.retained)
        error = QStringLiteral("a retained command is not taken: it would run again at every connect");
    else if (!board_.Has(switcher))
        error = QStringLiteral("there is no switcher \"%1\"").arg(switcher);
    else
        command = ParseCommand(topics_, message.topic, message.payload, board_.State(switcher), error);
    if (!command) return LogLine(QStringLiteral("mqtt: %1: refused: %2").arg(message.topic, error));
    Run(*command);
}

void MqttBridge::Discovered(const MqttClient::Message& message) {
    const auto told = told_.find(message.topic);
    // The server's own removal comes back here as an empty payload, and answering it would publish
    // another without end. A topic with a non-empty entry in told_ is still served; one unknown
    // there, or noted as empty, is a leftover.
    if (message.payload.isEmpty() || (told != told_.end() && !told->second.isEmpty())) return;
    LogLine(QStringLiteral("mqtt: %1: no longer served, taken away").arg(message.topic));
    told_[message.topic] = QByteArray();
    client_.Publish(message.topic, QByteArray(), true);
}

void MqttBridge::Run(const MqttCommand& command) {
    Job job;
    switch (command.kind) {
        case MqttCommand::Kind::Route:
            job = RouteJob(QJsonObject{{"output", command.output}, {"input", command.input}}).job;
            break;
        case MqttCommand::Kind::Recall:
            board_.Recalled(command.switcher, command.preset);
            job = RecallJob(command.preset,
                            board_.Store().Presets(command.switcher).value(command.preset).toObject().value("routing").toObject());
            break;
        case MqttCommand::Kind::Beep: job = BeepJob(QJsonObject{{"on", command.on}}).job; break;
    }
    std::deque<Waiting>& line = waiting_[command.switcher];
    if (line.size() >= kMaxWaiting)
        return LogLine(QStringLiteral("mqtt: %1: %2: refused: %3 commands wait already")
                           .arg(command.switcher, Describe(command))
                           .arg(kMaxWaiting));
    line.push_back({std::move(job), command.switcher + ": " + Describe(command)});
    Feed(command.switcher);
}

void MqttBridge::Feed(const QString& switcher) {
    std::deque<Waiting>& line = waiting_[switcher];
    while (!line.empty()) {
        const QString what = line.front().what;
        // The job leaves the line once Queue() has taken it, so a full session keeps it in front
        // and the order stays as heard. Its answer calls Feed() again, which moves the rest of the
        // line on without a timer; `what` is copied because the entry may be gone by then.
        const bool queued = board_.Session(switcher).Queue(line.front().job, [this, switcher, what](const Answer& answer) {
            if (answer.status != 200)
                LogLine(QStringLiteral("mqtt: %1 failed: %2").arg(what, answer.body.value("error").toString()));
            Feed(switcher);
        });
        if (!queued) return;  // again once a place frees
        line.pop_front();
    }
}

}  // namespace mc::server
