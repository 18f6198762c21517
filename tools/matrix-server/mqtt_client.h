#pragma once
// A connection to an MQTT broker through libmosquitto, driven from the Qt event loop on the
// main thread: its socket watched by notifiers, its keep-alive by a timer. Everything it
// tells arrives on the main thread, where the publisher and the switcher board live. Only
// the connect runs on a thread of its own, since it resolves the broker's name and a name
// server may take long to answer: nothing else touches the library's client meanwhile, and
// the outcome comes back to the main thread. A connection lost or refused is
// tried again after 1 s, 2 s, 4 s ... up to 30 s. It speaks MQTT 5: the session is kept by
// the broker across connections (no clean start, an expiry of a week), so commands sent at
// QoS 1 while the link was down arrive once it is back; and a subscription keeps a message's
// retain flag as published, so a retained command is known as one whenever it arrives.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "mqtt_config.h"

struct mosquitto;
struct mosquitto_message;

namespace mc::server {

class MqttClient final : public QObject {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };
    using Connected = std::function<void()>;
    using Heard = std::function<void(const Message& message)>;
    using Log = std::function<void(const QString& line)>;

    // `will` is published (retained) by the broker with `willPayload` when this client is
    // lost without saying goodbye.
    MqttClient(const MqttConfig& config, const QString& will, const QByteArray& willPayload, Connected connected,
               Heard heard, Log log);
    ~MqttClient() override;

    // False with `error` when libmosquitto refuses the settings (a TLS file it cannot use).
    bool Start(QString& error);
    bool IsConnected() const { return connected_; }
    // Dropped while not connected: what is retained is published again on the next connect.
    void Publish(const QString& topic, const QByteArray& payload, bool retain);
    void Subscribe(const QString& pattern);
    // Publishes `payload` to `topic` (retained) and leaves the broker in order.
    void Leave(const QString& topic, const QByteArray& payload);

    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30'000;
    static constexpr int kKeepAliveSeconds = 30;

private:
    static void OnConnect(mosquitto*, void* self, int code);
    static void OnDisconnect(mosquitto*, void* self, int code);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    struct Connecting;
    void Connect();
    // Main thread: the connect's outcome (`why` empty when it is under way).
    void ConnectEnded(const QString& why);
    void Watch();
    void Drop();
    // After each call into libmosquitto: the link lost when `code` says so, writing watched
    // while something waits to be written.
    void Check(int code);
    void Lost(const QString& why);

    const MqttConfig config_;
    const QString where_;  // host:port, for the log
    const QString will_;
    const QByteArray willPayload_;
    const Connected onConnected_;
    const Heard onHeard_;
    const Log log_;
    mosquitto* client_ = nullptr;
    std::shared_ptr<Connecting> connecting_;  // while a connect's thread holds the client
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    QTimer misc_;
    QTimer retry_;
    int retryMs_ = kFirstRetryMs;
    bool connected_ = false;
    QString lostWhy_;      // set by a callback when the connection went in the call
    QString lastProblem_;  // said once until another or a connect
};

}  // namespace mc::server
