/*
 * Runs a real Mosquitto broker as a child process and watches it with a small libmosquitto client.
 * Start writes the password file and the configuration, launches the broker and polls its
 * listeners until they accept; a TLS listener asked for by EnableTls appears at the next Start,
 * where the configuration is written. The client has no thread of its own: its callbacks run
 * inside mosquitto_loop, which Connect, Pump, WaitFor and Publish call until a deadline. That is
 * how the callbacks and these methods share connected_, acknowledged_ and heard_ without a lock.
 */
#include "mqtt_broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/file_text.h"

namespace mc::test {

namespace {

const char* const kBroker = "/usr/sbin/mosquitto";
const char* const kPasswd = "/usr/bin/mosquitto_passwd";

// The port field is still 0 at bind, so the kernel picks an unused port and getsockname reads it
// back; the socket is closed again so that the broker can bind the number itself.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A bare TCP connect is enough to see that a listener is up; no MQTT is spoken and no password
// needed.
bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string BrokerProcess::Missing() {
    if (::access(kBroker, X_OK) != 0 || ::access(kPasswd, X_OK) != 0)
        return "Debian's mosquitto is not installed (scripts/deps.sh installs it): no broker to test against";
    return {};
}

bool BrokerProcess::Start(const std::string& folder) {
    // The port and the store in the folder are used again, so a broker of an earlier start has to
    // end first.
    Stop();
    folder_ = folder;
    // Kept over restarts: a client configured with this port finds the new broker by reconnecting.
    if (port_ == 0) port_ = FreePort();
    const std::string passwords = folder + "/broker.passwd";
    if (::access(passwords.c_str(), F_OK) != 0) {
        const std::string make = std::string(kPasswd) + " -c -b '" + passwords + "' " + kMqttUser + " " + kMqttPassword;
        if (std::system(make.c_str()) != 0) return false;
    }
    // Opening truncates, so each start writes the file afresh, and the temporary stream closes it
    // at the end of the statement, before the broker reads it.
    std::ofstream(folder + "/broker.conf") << "listener " << port_ << " 127.0.0.1\n"
                                           << "allow_anonymous false\npassword_file " << passwords << "\n"
                                           << "persistence true\npersistence_location " << folder << "/\n"
                                           << "log_dest stderr\nlog_type all\n"
                                           // started by root it would become "mosquitto", who cannot read the folder
                                           << "user " << ::getpwuid(::getuid())->pw_name << "\n";
    // Appended, since a second truncating open would lose the settings above. The certificate is
    // looked for in this folder, so EnableTls must have been given the same one.
    if (tlsPort_ != 0)
        std::ofstream(folder + "/broker.conf", std::ios::app)
            << "listener " << tlsPort_ << " 127.0.0.1\ncertfile " << folder << "/broker-cert.pem\nkeyfile " << folder
            << "/broker-key.pem\n";
    // Appending keeps the lines of earlier starts in the same folder, so Log covers restarts too.
    const int log = ::open((folder + "/broker.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!broker_.Start(kBroker, {"-c", folder + "/broker.conf"}, {.out = nowhere, .err = log})) return false;
    for (const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5); Clock::now() < deadline;) {
        // Ready means that each configured listener accepts; with tlsPort_ at 0 the plain one
        // alone decides.
        if (Accepts(port_) && (tlsPort_ == 0 || Accepts(tlsPort_))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool BrokerProcess::EnableTls(const std::string& folder) {
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                             folder + "/broker-key.pem' -out '" + folder + "/broker-cert.pem' 2>/dev/null";
    if (std::system(make.c_str()) != 0) return false;
    tlsPort_ = FreePort();
    return true;
}

// SIGTERM lets Mosquitto save its store on the way out, which a restart that keeps sessions
// depends on.
void BrokerProcess::Stop() { broker_.Stop(SIGTERM, 5000); }

std::string BrokerProcess::Log() const { return FileText(folder_ + "/broker.log"); }

MqttWatcher::MqttWatcher() {
    mosquitto_lib_init();
    // No client id and a clean session: the broker keeps nothing for a watcher, and each
    // connection gets the retained messages anew.
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_username_pw_set(client_, kMqttUser, kMqttPassword);
    mosquitto_connect_callback_set(client_, [](mosquitto* client, void* self, int code) {
        // A code other than 0 is a refusal; connected_ then stays false and Connect runs to its
        // deadline.
        static_cast<MqttWatcher*>(self)->connected_ = code == 0;
        if (code == 0) mosquitto_subscribe(client, nullptr, "#", 1);
    });
    mosquitto_publish_callback_set(client_, [](mosquitto*, void* self, int id) {
        static_cast<MqttWatcher*>(self)->acknowledged_ = id;
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
        static_cast<MqttWatcher*>(self)->heard_[message->topic] =
            std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    });
}

MqttWatcher::~MqttWatcher() {
    mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
}

bool MqttWatcher::Connect(std::uint16_t port, int timeoutMs) {
    // Cleared first, or a second Connect after a broker restart would return on the old answer.
    connected_ = false;
    // Success here is not yet the broker's consent; that arrives in the loop below, through the
    // connect callback.
    if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) return false;
    for (const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
         !connected_ && Clock::now() < deadline;)
        mosquitto_loop(client_, 50, 1);
    return connected_;
}

void MqttWatcher::Pump(int ms) {
    for (const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < deadline;)
        mosquitto_loop(client_, 20, 1);
}

bool MqttWatcher::WaitFor(const std::string& topic, const std::function<bool(const std::string&)>& holds, int timeoutMs) {
    for (const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);;) {
        // Looked at before the deadline and the network, so a payload heard earlier counts at
        // once; Forget drops those.
        if (heard_.count(topic) && holds(heard_.at(topic))) return true;
        if (Clock::now() >= deadline) return false;
        mosquitto_loop(client_, 20, 1);
    }
}

bool MqttWatcher::Publish(const std::string& topic, const std::string& payload, bool retain) {
    int id = 0;
    if (mosquitto_publish(client_, &id, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain) !=
        MOSQ_ERR_SUCCESS)
        return false;
    // One message is in flight at a time, so comparing the last acknowledged id with this one is
    // enough.
    for (const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
         acknowledged_ != id && Clock::now() < deadline;)
        mosquitto_loop(client_, 20, 1);
    return acknowledged_ == id;
}

}  // namespace mc::test
