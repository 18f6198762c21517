#pragma once
// The HTTP side: the JSON API under /api/v1, the live stream (a WebSocket at
// /api/v1/stream) and the web page. This file routes, checks what comes in and turns the
// sessions' answers into replies; the HTTP library is behind http_adapter.h, the
// connections' bounds behind connection_guard.h.

#include <QHostAddress>
#include <QWebSocket>
#include <memory>
#include <vector>

#include "access.h"
#include "http_adapter.h"
#include "http_config.h"
#include "reply_order.h"
#include "switcher_board.h"
#include "switcher_jobs.h"

namespace mc::server {

class ApiServer final : public HttpAdapter {
public:
    ApiServer(SwitcherBoard& board, Publisher& publisher, Access access, HttpConfig http);
    ~ApiServer() override;

    // The port listened on (0: none, `error` says why).
    quint16 Listen(const QHostAddress& address, quint16 port, QString& error);

    // One request to a switcher, its body checked.
    struct Call {
        QString switcher;
        QString preset;  // the "*" of the endpoint's path, when it has one
        QJsonObject body;
        std::shared_ptr<Reply> reply;
        int waitMs = 0;  // the client's wait for the answer (0: the job's own time)
    };

protected:
    void Request(const HttpRequest& request, QTcpSocket* socket,
                 std::unique_ptr<HttpResponder> responder) override;
    void Upgrading(QTcpSocket* socket) override;
    void WebSocket(std::unique_ptr<QWebSocket> socket) override;

private:
    void Route(const HttpRequest& request, const std::shared_ptr<Reply>& reply);
    void RouteSwitcher(const HttpRequest& request, const QStringList& parts,
                       const std::shared_ptr<Reply>& reply);
    void WayIn(const QByteArray& token, const std::shared_ptr<Reply>& reply);

    // The endpoints' work.
    void Queue(const Call& call, Job job);
    void QueueChecked(const Call& call, const CheckedJob& checked);
    void SetNames(const Call& call);
    void SavePreset(const Call& call);
    void DeletePreset(const Call& call);
    void RenamePreset(const Call& call);
    void RecallPreset(const Call& call);

    static const std::vector<struct Endpoint>& Endpoints();

    SwitcherBoard& board_;
    Publisher& publisher_;
    const Access access_;
    const HttpConfig http_;
    std::vector<std::unique_ptr<QWebSocket>> clients_;
    int subscription_ = 0;
};

}  // namespace mc::server
