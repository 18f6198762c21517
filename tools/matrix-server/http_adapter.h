#pragma once
// Every call into Qt HttpServer sits in this file and its .cpp, so that a newer Qt (whose
// HttpServer API changed in 6.5 and again in 6.8) changes these two files alone. The rest
// of the server sees a request as plain data and answers through an HttpResponder.
// The calls: QAbstractHttpServer's handleRequest, missingHandler, bind, makeResponder,
// newWebSocketConnection, hasPendingWebSocketConnections and nextPendingWebSocketConnection;
// QHttpServerRequest's method, url, headers, body and remoteAddress; QHttpServerResponder's
// writeStatusLine, writeHeader and writeBody.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocket>
#include <memory>
#include <utility>
#include <vector>

namespace mc::server {

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;  // "GET", "POST" ... ("" for one the library does not name)
    QUrl url;
    HttpHeaders headers;  // names in lower case
    QByteArray body;
    QHostAddress peer;

    // The value of header `name` (lower case); empty when it is not there.
    QByteArray Header(const QByteArray& name) const;
};

// One request's answer, written once.
class HttpResponder {
public:
    explicit HttpResponder(QHttpServerResponder&& responder) : responder_(std::move(responder)) {}
    void Write(int status, const HttpHeaders& headers, const QByteArray& body);

private:
    QHttpServerResponder responder_;
};

class HttpAdapter : public QAbstractHttpServer {
public:
    // Serves the connections `server` accepts.
    void Serve(QTcpServer* server) { bind(server); }

protected:
    // A whole request on `socket`.
    virtual void Request(const HttpRequest& request, QTcpSocket* socket,
                         std::unique_ptr<HttpResponder> responder) = 0;
    // A request that asked to become a WebSocket, before the library takes it over.
    virtual void Upgrading(QTcpSocket* socket) = 0;
    // A WebSocket the library has taken over.
    virtual void WebSocket(std::unique_ptr<QWebSocket> socket) = 0;

    HttpAdapter();

private:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

}  // namespace mc::server
