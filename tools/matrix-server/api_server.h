#pragma once
// The HTTP side: the JSON API under /api/v1, the live stream (a WebSocket at
// /api/v1/stream) and the web page. HTTP and WebSocket are Qt's; this file routes, checks
// what comes in and turns the sessions' answers into replies.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "access.h"
#include "switcher_board.h"

namespace mc::server {

// A connection's bytes between two requests are bounded: a larger request is cut off.
inline constexpr qint64 kMaxRequestBytes = 64 * 1024;

class ApiServer final : public QAbstractHttpServer {
public:
    ApiServer(SwitcherBoard& board, Publisher& publisher, Access access);
    ~ApiServer() override;

    // The port listened on (0: none, `error` says why).
    quint16 Listen(const QHostAddress& address, quint16 port, QString& error);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class Reply;
    class ReplyOrder;
    class BoundedTcpServer;
    void Route(const QHttpServerRequest& request, const std::shared_ptr<Reply>& reply);
    void RouteSwitcher(const QHttpServerRequest& request, const QStringList& path,
                       const std::shared_ptr<Reply>& reply);
    // `waitMs`: the client's wait for the answer (0: the job's own time).
    void Queue(const QString& name, Job job, const std::shared_ptr<Reply>& reply, int waitMs);
    void StaticFile(const QString& resource, const QByteArray& type,
                    const std::shared_ptr<Reply>& reply);
    void NewStreamClient();

    SwitcherBoard& board_;
    Publisher& publisher_;
    const Access access_;
    std::vector<std::unique_ptr<QWebSocket>> clients_;
    int subscription_ = 0;
};

}  // namespace mc::server
