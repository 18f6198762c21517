#pragma once
// The connections the HTTP side holds, bounded: how many at once (overall and from one
// client's address: past either a new one is answered 503 and closed), how long one may
// take to send a request (the header time-out, from its first byte or from the connection)
// and how long it may stay idle between an answer and the next request; how many bytes a
// request may have (past that it is answered 413 and closed). Reading requests is the HTTP
// library's; this server accepts the connections and watches them.

#include <QHostAddress>
#include <QTcpServer>
#include <memory>

#include "http_config.h"

namespace mc::server {

// A connection's bytes between two requests are bounded.
inline constexpr qint64 kMaxRequestBytes = 64 * 1024;

class ConnectionGuard final : public QTcpServer {
public:
    ConnectionGuard(const HttpConfig& config, QObject* parent);
    ~ConnectionGuard() override;

    // A whole request came on `socket`: its clock stops until its answer has gone.
    static void RequestTaken(QTcpSocket* socket);
    // Every answer on `socket` has gone: the idle time-out runs.
    static void Answered(QTcpSocket* socket);
    // The connection became a WebSocket: no more requests, no time-outs (it stays counted).
    static void Upgraded(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Watch;
    struct Counts;

    const HttpConfig config_;
    // Shared with the connections, which count themselves out when they go.
    const std::shared_ptr<Counts> counts_;
};

// A bare answer written on a connection that is then closed (the HTTP library never sees it).
void WriteAndClose(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& error);

}  // namespace mc::server
