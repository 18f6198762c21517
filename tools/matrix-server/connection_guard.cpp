#include "connection_guard.h"

#include <sys/socket.h>

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace mc::server {

namespace {

// A refused connection is given this long to read its answer before it is cut.
constexpr int kRefusedLingerMs = 1000;
// Connections the system holds for the server before it takes them: a burst of clients
// (a venue's phones after a reconnect) waits there rather than in retried handshakes.
constexpr int kListenBacklog = 1024;
// After the system refused to accept (no descriptor left), accepting starts again this soon.
constexpr int kAcceptRetryMs = 100;

}  // namespace

struct ConnectionGuard::Counts {
    int open = 0;
    QHash<QHostAddress, int> perClient;
};

// One connection's clock and byte count; a child of its socket, found by its name.
class ConnectionGuard::Watch final : public QObject {
public:
    Watch(QTcpSocket* socket, const HttpConfig& config)
        : QObject(socket),
          socket_(socket),
          headerMs_(config.headerTimeoutSeconds * 1000),
          idleMs_(config.idleTimeoutSeconds * 1000) {
        setObjectName(kName);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { socket_->abort(); });
        // Connected before the library's own reader, so it sees the bytes first.
        connect(socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        timer_.start(headerMs_);
    }

    static Watch* Of(QTcpSocket* socket) {
        return static_cast<Watch*>(socket->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    }

    void Taken() {
        bytes_ = 0;
        idle_ = false;
        timer_.stop();
    }
    void Answered() {
        idle_ = true;
        timer_.start(idleMs_);
    }

private:
    static constexpr const char* kName = "mcConnectionWatch";

    void Read() {
        if (idle_) {  // the next request began: it has the header time-out
            idle_ = false;
            timer_.start(headerMs_);
        }
        bytes_ += socket_->bytesAvailable();
        if (bytes_ <= kMaxRequestBytes) return;
        WriteAndClose(socket_, 413, "Content Too Large",
                      "a request takes up to " + QByteArray::number(kMaxRequestBytes / 1024) + " KiB");
        deleteLater();
    }

    QTcpSocket* const socket_;
    const int headerMs_;
    const int idleMs_;
    QTimer timer_;
    qint64 bytes_ = 0;
    bool idle_ = false;
};

void WriteAndClose(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& error) {
    const QByteArray body = QJsonDocument(QJsonObject{{"error", QString::fromUtf8(error)}}).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason +
                  "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nConnection: close\r\n"
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->flush();
    // Half-closed, and what the client still sends is read and dropped: closing with unread
    // bytes would reset the connection and could take the answer with it.
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    socket->readAll();
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRefusedLingerMs, socket, [socket] { socket->abort(); });
}

ConnectionGuard::ConnectionGuard(const HttpConfig& config, QObject* parent)
    : QTcpServer(parent), config_(config), counts_(std::make_shared<Counts>()) {
    setListenBacklogSize(kListenBacklog);
    connect(this, &QTcpServer::acceptError, this, [this] {
        pauseAccepting();
        QTimer::singleShot(kAcceptRetryMs, this, [this] { resumeAccepting(); });
    });
}

ConnectionGuard::~ConnectionGuard() = default;

void ConnectionGuard::RequestTaken(QTcpSocket* socket) {
    if (Watch* watch = Watch::Of(socket)) watch->Taken();
}

void ConnectionGuard::Answered(QTcpSocket* socket) {
    if (Watch* watch = Watch::Of(socket)) watch->Answered();
}

void ConnectionGuard::Upgraded(QTcpSocket* socket) {
    delete Watch::Of(socket);
}

void ConnectionGuard::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    if (counts_->open >= config_.maxConnections)
        return WriteAndClose(socket, 503, "Service Unavailable",
                             "the server holds as many connections as it takes; try again later");
    if (counts_->perClient.value(peer) >= config_.maxConnectionsPerClient)
        return WriteAndClose(socket, 503, "Service Unavailable",
                             "this address holds as many connections as the server takes from one");
    ++counts_->open;
    ++counts_->perClient[peer];
    connect(socket, &QObject::destroyed, [counts = counts_, peer] {
        --counts->open;
        if (--counts->perClient[peer] <= 0) counts->perClient.remove(peer);
    });
    new Watch(socket, config_);
    addPendingConnection(socket);
}

}  // namespace mc::server
