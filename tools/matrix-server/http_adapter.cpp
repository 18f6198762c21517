#include "http_adapter.h"

#include <QHttpServerRequest>

namespace mc::server {

namespace {

using Method = QHttpServerRequest::Method;

QByteArray MethodName(Method method) {
    switch (method) {
        case Method::Get: return "GET";
        case Method::Put: return "PUT";
        case Method::Delete: return "DELETE";
        case Method::Post: return "POST";
        case Method::Head: return "HEAD";
        case Method::Options: return "OPTIONS";
        case Method::Patch: return "PATCH";
        default: return {};
    }
}

}  // namespace

QByteArray HttpRequest::Header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return {};
}

void HttpResponder::Write(int status, const HttpHeaders& headers, const QByteArray& body) {
    responder_.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    for (const auto& [key, value] : headers) responder_.writeHeader(key, value);
    responder_.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder_.writeBody(body);
}

HttpAdapter::HttpAdapter() {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections()) WebSocket(nextPendingWebSocketConnection());
    });
}

bool HttpAdapter::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Taken without an answer: the library hands the connection to the WebSocket side.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        Upgrading(socket);
        return true;
    }
    HttpRequest plain{MethodName(request.method()), request.url(), {}, request.body(),
                      request.remoteAddress()};
    for (const auto& [key, value] : request.headers()) plain.headers.emplace_back(key.toLower(), value);
    Request(plain, socket, std::make_unique<HttpResponder>(makeResponder(request, socket)));
    return true;
}

}  // namespace mc::server
