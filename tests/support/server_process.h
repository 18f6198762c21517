#pragma once
// matrix-server as a child process of a test, with a configuration folder and a port map of
// the test's own, and a small HTTP client for its API (one request a connection).

#include <QJsonObject>
#include <cstdint>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace mc::test {

struct HttpResult {
    int status = 0;  // 0: no answer
    std::string head;  // the status line and the headers
    std::string body;
    QJsonObject json;  // the body as a JSON object, when it is one
};

// One request to `host`:`port`, bounded by `timeoutMs`; "Host: `host`" unless `headers` hold
// a Host of their own.
HttpResult Http(const std::string& host, std::uint16_t port, const std::string& method,
                const std::string& path, const std::string& body = "",
                const std::vector<std::string>& headers = {}, int timeoutMs = 20'000);

// Requests on one connection kept open, as an integrator's program holds one; Nagle off.
class KeptConnection {
public:
    KeptConnection(const std::string& host, std::uint16_t port);
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    // The status of the answer (0: none, the connection gone).
    int Request(const std::string& method, const std::string& path, const std::string& body = "");

private:
    const int fd_;
    const std::string host_;
    std::string in_;  // what came past the last answer
};

// The resident memory of process `pid` (VmRSS), in KiB.
long ResidentKiB(pid_t pid);

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Writes `config` to a file in `folder` and starts the server on it with
    // XDG_CONFIG_HOME=`folder`/config and MATRIX_PORT_MAP=`portMap`; waits (bounded) until it
    // listens. False, with its output in Output(), when it does not.
    bool Start(const std::string& folder, const std::string& config, const std::string& portMap,
               const std::string& listen = "127.0.0.1:0");
    // SIGTERM and wait (bounded); the exit code, -1 if it did not end.
    int Stop();

    const std::string& Host() const { return host_; }
    std::uint16_t Port() const { return port_; }
    pid_t Pid() const { return child_.Pid(); }
    // Stdout and stderr so far.
    const std::string& Output();

    HttpResult Get(const std::string& path) const { return Http(host_, port_, "GET", path); }
    HttpResult Post(const std::string& path, const std::string& body = "") const {
        return Http(host_, port_, "POST", path, body);
    }
    HttpResult Put(const std::string& path, const std::string& body) const {
        return Http(host_, port_, "PUT", path, body);
    }
    // The state of switcher `name` once `holds` is true of it (at most `timeoutMs`); the last
    // state seen otherwise.
    QJsonObject StateWhen(const std::string& name, bool (*holds)(const QJsonObject&),
                          int timeoutMs = 15'000) const;

private:
    ChildProcess child_;
    int outFd_ = -1;
    std::string out_;
    std::string host_;
    std::uint16_t port_ = 0;
};

inline bool LinkUp(const QJsonObject& state) {
    return state.value("link").toString() == "up" && state.contains("routing");
}
inline bool LinkDown(const QJsonObject& state) {
    return state.value("link").toString() == "down";
}
// Up, read back, and nothing queued or running.
inline bool Idle(const QJsonObject& state) {
    return LinkUp(state) && !state.value("busy").toBool() && state.contains("edid") &&
           state.value("queued").toInt() == 0;
}

}  // namespace mc::test
