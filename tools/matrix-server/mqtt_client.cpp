#include "mqtt_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace mc::server {

namespace {

constexpr int kQos = 1;
constexpr int kMiscMs = 1000;  // keep-alive pings and resends are looked after this often
// How long the broker keeps the session (its subscriptions, the commands sent meanwhile)
// while the server is away.
constexpr int kSessionExpirySeconds = 7 * 24 * 3600;

int InitLibrary() {
    static const int code = mosquitto_lib_init();
    return code;
}

QString ErrorText(int code) {
    // The library reports a system failure as MOSQ_ERR_ERRNO and leaves the reason in errno, so
    // this has to run on the thread of the failed call, before another call overwrites it.
    if (code == MOSQ_ERR_ERRNO) return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(code));
}

}  // namespace

MqttClient::MqttClient(const MqttConfig& config, const QString& will, const QByteArray& willPayload,
                       Connected connected, Heard heard, Log log)
    : config_(config),
      where_(config.host + ":" + QString::number(config.port)),
      will_(will),
      willPayload_(willPayload),
      onConnected_(std::move(connected)),
      onHeard_(std::move(heard)),
      log_(std::move(log)) {
    misc_.setInterval(kMiscMs);
    connect(&misc_, &QTimer::timeout, this, [this] { Check(mosquitto_loop_misc(client_)); });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { Connect(); });
}

// Between a connect's thread and the client it was started for.
struct MqttClient::Connecting {
    std::mutex mutex;
    MqttClient* owner = nullptr;  // null once the owner has gone: the thread destroys the client
    bool done = false;            // the outcome is on its way to the owner
};

MqttClient::~MqttClient() {
    misc_.stop();
    reader_.reset();
    writer_.reset();
    if (connecting_) {
        // Under the lock the connect's thread has either posted its outcome or not yet. If it has,
        // Qt drops the queued call along with this object and the client is destroyed here; if
        // not, the null owner hands that duty to the thread.
        std::lock_guard lock(connecting_->mutex);
        connecting_->owner = nullptr;
        if (!connecting_->done) return;  // still resolving: the connect's thread ends the client
    }
    if (client_) mosquitto_destroy(client_);
}

bool MqttClient::Start(QString& error) {
    InitLibrary();
    client_ = mosquitto_new(config_.clientId.toUtf8().constData(), /*clean_session=*/false, this);
    if (!client_) {
        error = QStringLiteral("mqtt: cannot make a client: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // MQTT 5, so that a subscription keeps a message's retain flag as it was published.
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_callback_set(client_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(client_, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(client_, &MqttClient::OnMessage);
    int code = mosquitto_will_set(client_, will_.toUtf8().constData(), static_cast<int>(willPayload_.size()),
                                  willPayload_.constData(), kQos, true);
    if (code == MOSQ_ERR_SUCCESS && !config_.user.isEmpty())
        code = mosquitto_username_pw_set(client_, config_.user.toUtf8().constData(), config_.password.toUtf8().constData());
    if (code == MOSQ_ERR_SUCCESS && config_.tls) {
        const MqttTls& tls = *config_.tls;
        auto file = [](const QString& name) { return name.isEmpty() ? QByteArray() : name.toLocal8Bit(); };
        const QByteArray ca = file(tls.caFile), cert = file(tls.certFile), key = file(tls.keyFile);
        code = mosquitto_tls_set(client_, ca.constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                                 key.isEmpty() ? nullptr : key.constData(), nullptr);
    }
    if (code != MOSQ_ERR_SUCCESS) {
        error = QStringLiteral("mqtt: ") + ErrorText(code);
        return false;
    }
    Connect();
    return true;
}

void MqttClient::Connect() {
    connecting_ = std::make_shared<Connecting>();
    connecting_->owner = this;
    // The name is resolved and the connection made in the call, every time, on this thread;
    // the session's expiry goes with every connect.
    std::thread([connecting = connecting_, client = client_, host = config_.host.toUtf8(), port = config_.port] {
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
        const int code =
            mosquitto_connect_bind_v5(client, host.constData(), port, kKeepAliveSeconds, nullptr, properties);
        mosquitto_property_free_all(&properties);
        const QString why = code == MOSQ_ERR_SUCCESS ? QString() : ErrorText(code);  // errno is this thread's
        std::lock_guard lock(connecting->mutex);
        if (!connecting->owner) {
            mosquitto_destroy(client);
            return;
        }
        connecting->done = true;
        QMetaObject::invokeMethod(
            connecting->owner, [owner = connecting->owner, why] { owner->ConnectEnded(why); }, Qt::QueuedConnection);
    }).detach();
}

void MqttClient::ConnectEnded(const QString& why) {
    connecting_.reset();
    if (!why.isEmpty()) return Lost(why);
    Watch();
}

void MqttClient::Watch() {
    Drop();
    const int socket = mosquitto_socket(client_);
    if (socket < 0) return Lost(QStringLiteral("no socket"));
    reader_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    // A write notifier fires for as long as the socket can take data, so the closing Check()
    // switches it off unless the library has something to send.
    writer_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    connect(reader_.get(), &QSocketNotifier::activated, this, [this] { Check(mosquitto_loop_read(client_, 1)); });
    connect(writer_.get(), &QSocketNotifier::activated, this, [this] { Check(mosquitto_loop_write(client_, 1)); });
    misc_.start();
    Check(MOSQ_ERR_SUCCESS);
}

void MqttClient::Drop() {
    misc_.stop();
    // A notifier may be the one whose signal is being handled: it goes once that is over.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&reader_, &writer_})
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
}

void MqttClient::Check(int code) {
    // A reason left by a callback is preferred to the code, being more exact, such as the broker's
    // own words for a refusal. It is cleared before Lost() so that the next connection does not
    // start out as lost.
    if (code != MOSQ_ERR_SUCCESS || !lostWhy_.isEmpty()) {
        const QString why = lostWhy_.isEmpty() ? ErrorText(code) : lostWhy_;
        lostWhy_.clear();
        return Lost(why);
    }
    if (writer_) writer_->setEnabled(mosquitto_want_write(client_));
}

void MqttClient::Lost(const QString& why) {
    Drop();
    connected_ = false;
    const QString problem = where_ + ": " + why;
    if (problem != lastProblem_)
        log_(QStringLiteral("mqtt: %1; trying again in %2 s (then less often, up to every %3 s)")
                 .arg(problem)
                 .arg(retryMs_ / 1000)
                 .arg(kLastRetryMs / 1000));
    lastProblem_ = problem;
    retry_.start(retryMs_);
    // Doubled after the log line and the timer have used the present delay: 1000, 2000, 4000,
    // 8000, 16000, then min(32000, 30000) = 30000 ms from there on.
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
}

void MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!connected_) return;
    const int code = mosquitto_publish(client_, nullptr, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                                       payload.constData(), kQos, retain);
    // These codes mean the connection itself has failed. Another one concerns this message alone:
    // it is logged and the link stays up. Check() is called even on success, because the packet
    // may be waiting for the write notifier.
    const bool linkGone = code == MOSQ_ERR_NO_CONN || code == MOSQ_ERR_CONN_LOST || code == MOSQ_ERR_ERRNO;
    if (code != MOSQ_ERR_SUCCESS && !linkGone)
        log_(QStringLiteral("mqtt: publishing to %1 failed: %2").arg(topic, ErrorText(code)));
    Check(linkGone ? code : MOSQ_ERR_SUCCESS);
}

void MqttClient::Subscribe(const QString& pattern) {
    // Retained messages keep their flag, also those published while subscribed: a retained
    // command is told apart whenever it comes.
    if (connected_)
        mosquitto_subscribe_v5(client_, nullptr, pattern.toUtf8().constData(), kQos,
                               MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, nullptr);
    Check(MOSQ_ERR_SUCCESS);
}

// The farewell goes before the disconnect, since nothing can follow that. The loop makes at most
// ten write passes, so what the socket has not taken by then is given up rather than holding the
// exit back.
void MqttClient::Leave(const QString& topic, const QByteArray& payload) {
    if (!connected_) return;
    Publish(topic, payload, true);
    mosquitto_disconnect(client_);  // the broker drops the will
    // What is still waiting goes out now, the loop being over; bounded by the socket's buffer.
    for (int i = 0; i < 10 && mosquitto_want_write(client_); ++i) mosquitto_loop_write(client_, 1);
    connected_ = false;
    misc_.stop();
    reader_.reset();  // not from a notifier's signal: gone at once, the loop being over
    writer_.reset();
}

void MqttClient::OnConnect(mosquitto*, void* self, int code) {
    auto& client = *static_cast<MqttClient*>(self);
    if (code != 0) {
        client.lostWhy_ = QStringLiteral("the broker refused the connection: ") + mosquitto_reason_string(code);
        return;
    }
    client.connected_ = true;
    client.retryMs_ = kFirstRetryMs;
    client.lastProblem_.clear();
    client.log_(QStringLiteral("mqtt: connected to %1 as %2").arg(client.where_, client.config_.clientId));
    client.onConnected_();
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int code) {
    auto& client = *static_cast<MqttClient*>(self);
    // A code of 0 follows our own mosquitto_disconnect() and is no loss. A reason already set is
    // not overwritten.
    if (code != 0 && client.lostWhy_.isEmpty()) client.lostWhy_ = QStringLiteral("the broker closed the connection");
    client.connected_ = false;
}

// The library frees the message after the callback, so topic and payload are copied; the payload
// may hold any bytes and is taken by its length.
void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& client = *static_cast<MqttClient*>(self);
    client.onHeard_(Message{QString::fromUtf8(message->topic),
                            QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain});
}

}  // namespace mc::server
