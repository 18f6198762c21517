#include "support/server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace mc::test {

HttpResult Http(const std::string& host, std::uint16_t port, const std::string& method,
                const std::string& path, const std::string& body,
                const std::vector<std::string>& headers, int timeoutMs) {
    HttpResult result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return result;
    }
    // The test's own Host, when it gives one, stands for the server's address.
    const bool ownHost = std::any_of(headers.begin(), headers.end(),
                                     [](const std::string& h) { return h.rfind("Host:", 0) == 0; });
    std::string request = method + " " + path + " HTTP/1.1\r\n" +
                          (ownHost ? "" : "Host: " + host + "\r\n") + "Connection: close\r\n";
    for (const std::string& header : headers) request += header + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // Read until the body is whole by its length (a server may keep the connection open).
    std::string answer;
    auto whole = [&answer] {
        const std::size_t end = answer.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        std::smatch length;
        const std::string head = answer.substr(0, end);
        if (!std::regex_search(head, length, std::regex("[Cc]ontent-[Ll]ength: *([0-9]+)")))
            return false;
        return answer.size() >= end + 4 + std::stoul(length[1]);
    };
    ReadUntil(fd, answer, Clock::now() + std::chrono::milliseconds(timeoutMs), whole);
    ::close(fd);
    std::smatch status;
    if (!std::regex_search(answer, status, std::regex("^HTTP/1\\.[01] ([0-9]{3})"))) return result;
    result.status = std::stoi(status[1]);
    const std::size_t end = answer.find("\r\n\r\n");
    result.head = answer.substr(0, end);
    result.body = end == std::string::npos ? "" : answer.substr(end + 4);
    result.json = QJsonDocument::fromJson(QByteArray::fromStdString(result.body)).object();
    return result;
}

namespace {

int Connected(const std::string& host, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

KeptConnection::KeptConnection(const std::string& host, std::uint16_t port)
    : fd_(Connected(host, port)), host_(host) {}

KeptConnection::~KeptConnection() {
    if (fd_ >= 0) ::close(fd_);
}

int KeptConnection::Request(const std::string& method, const std::string& path, const std::string& body) {
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + host_ +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return 0;
        sent += static_cast<std::size_t>(n);
    }
    static const std::regex length("Content-Length: *([0-9]+)", std::regex::icase);
    for (char buffer[4096];;) {
        const std::size_t end = in_.find("\r\n\r\n");
        std::smatch found;
        if (end != std::string::npos) {
            const std::string head = in_.substr(0, end);
            if (std::regex_search(head, found, length) && in_.size() >= end + 4 + std::stoul(found[1])) {
                const int status = std::atoi(in_.c_str() + 9);  // "HTTP/1.1 200"
                in_.erase(0, end + 4 + std::stoul(found[1]));
                return status;
            }
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        in_.append(buffer, static_cast<std::size_t>(n));
    }
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

bool ServerProcess::Start(const std::string& folder, const std::string& config,
                          const std::string& portMap, const std::string& listen) {
    Stop();
    // Text of an earlier run would otherwise match the listening line and give its old port.
    out_.clear();
    const std::string configFile = folder + "/server.json";
    std::ofstream(configFile) << config;
    Pipe output;
    if (!output.Open()) return false;
    const int writeEnd = output.TakeWriteEnd();
    if (!child_.Start(MATRIX_SERVER_PATH, {"--config", configFile, "--listen", listen}, {.out = writeEnd, .err = writeEnd},
                      {{"XDG_CONFIG_HOME", folder + "/config"}, {"MATRIX_PORT_MAP", portMap}}))
        return false;
    outFd_ = output.TakeReadEnd();
    const std::regex listening("listening on http://([0-9.]+):([0-9]+)/");
    std::smatch match;
    ReadUntil(outFd_, out_, Clock::now() + std::chrono::seconds(10),
              [&] { return std::regex_search(out_, match, listening); });
    // Searched again because the read may also have ended without a match.
    if (!std::regex_search(out_, match, listening)) return false;
    host_ = match[1];
    port_ = static_cast<std::uint16_t>(std::stoi(match[2]));
    return true;
}

const std::string& ServerProcess::Output() {
    if (outFd_ >= 0)
        ReadUntil(outFd_, out_, Clock::now() + std::chrono::milliseconds(50));
    return out_;
}

int ServerProcess::Stop() {
    if (!child_.Running()) return -1;
    const int code = child_.Stop(SIGTERM, 10'000);
    // Collects the server's last output before the pipe is closed; Output returns it afterwards
    // from out_.
    Output();
    ::close(outFd_);
    outFd_ = -1;
    return code;
}

QJsonObject ServerProcess::StateWhen(const std::string& name, bool (*holds)(const QJsonObject&),
                                     int timeoutMs) const {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QJsonObject state;
    // Asks at least once, even with a timeout of 0. A request without an answer passes an empty
    // object to `holds`, for which LinkUp, LinkDown and Idle are false.
    do {
        state = Get("/api/v1/switchers/" + name).json;
        if (holds(state)) return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return state;
}

}  // namespace mc::test
