#pragma once
// A Mosquitto broker as a child process of a test, on 127.0.0.1 with a password file and
// its store in the test's folder, and a small MQTT client that hears everything on it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "support/child_process.h"

struct mosquitto;

namespace mc::test {

inline constexpr char kMqttUser[] = "matrix";
inline constexpr char kMqttPassword[] = "s3cret-word";

class BrokerProcess {
public:
    BrokerProcess() = default;
    ~BrokerProcess() { Stop(); }
    BrokerProcess(const BrokerProcess&) = delete;
    BrokerProcess& operator=(const BrokerProcess&) = delete;

    // Empty when Debian's mosquitto and mosquitto_passwd are there; else why the test skips.
    static std::string Missing();

    // Writes its configuration and password file into `folder` and starts it on a free port
    // (the same one again when it ran before); waits (bounded) until it takes connections.
    bool Start(const std::string& folder);
    void Stop();
    std::uint16_t Port() const { return port_; }
    // From the next start on, a second listener speaks TLS, its certificate (for 127.0.0.1,
    // signed by itself) in `folder`/broker-cert.pem; false when openssl cannot make it.
    bool EnableTls(const std::string& folder);
    std::uint16_t TlsPort() const { return tlsPort_; }
    // What it logged.
    std::string Log() const;

private:
    ChildProcess broker_;
    std::string folder_;
    std::uint16_t port_ = 0;
    std::uint16_t tlsPort_ = 0;
};

class MqttWatcher {
public:
    MqttWatcher();
    ~MqttWatcher();
    MqttWatcher(const MqttWatcher&) = delete;
    MqttWatcher& operator=(const MqttWatcher&) = delete;

    // Connects to the broker on `port` and subscribes to everything.
    bool Connect(std::uint16_t port, int timeoutMs = 5000);
    // Runs until `topic` holds a payload `holds` is true of (at most `timeoutMs`); whether it did.
    bool WaitFor(const std::string& topic, const std::function<bool(const std::string&)>& holds, int timeoutMs = 15'000);
    bool WaitFor(const std::string& topic, const std::string& payload, int timeoutMs = 15'000) {
        return WaitFor(topic, [&payload](const std::string& got) { return got == payload; }, timeoutMs);
    }
    // Runs for `ms`, taking in what arrives.
    void Pump(int ms);
    // Published at QoS 1 and acknowledged by the broker (bounded).
    bool Publish(const std::string& topic, const std::string& payload, bool retain = false);

    // The last payload heard on each topic ("" once a retained one was cleared).
    const std::map<std::string, std::string>& Heard() const { return heard_; }
    std::string Last(const std::string& topic) const { return heard_.count(topic) ? heard_.at(topic) : std::string(); }
    void Forget() { heard_.clear(); }

private:
    mosquitto* client_ = nullptr;
    std::map<std::string, std::string> heard_;
    int acknowledged_ = -1;
    bool connected_ = false;
};

}  // namespace mc::test
