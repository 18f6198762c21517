#pragma once
// The answers of one connection leave in the order its requests came: a client may send its
// next request before the last one is answered, and a session answers later than the server
// answers what it knows itself. An answer whose connection has gone meanwhile is dropped.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <deque>
#include <memory>

#include "http_adapter.h"

namespace mc::server {

class ReplyOrder;

// One request's answer, which may come later from a session; given once.
class Reply {
public:
    Reply(std::unique_ptr<HttpResponder> responder, ReplyOrder& order);

    // A header every answer of this request carries (CORS).
    void AddHeader(const QByteArray& name, const QByteArray& value) { headers_.emplace_back(name, value); }

    void Json(int status, const QJsonObject& body, const HttpHeaders& extra = {});
    void Error(int status, const QString& error, const HttpHeaders& extra = {});
    void Send(int status, const QByteArray& type, const QByteArray& body, const HttpHeaders& extra = {});

    bool Ready() const { return ready_; }
    void Write() { responder_->Write(status_, headers_, body_); }

private:
    std::unique_ptr<HttpResponder> responder_;
    QPointer<ReplyOrder> order_;
    HttpHeaders headers_;
    bool ready_ = false;
    QByteArray body_;
    int status_ = 0;
};

class ReplyOrder final : public QObject {
public:
    // The order of `socket`'s answers, made with its first request; gone with the connection.
    static ReplyOrder& Of(QTcpSocket* socket);
    std::shared_ptr<Reply> Add(std::unique_ptr<HttpResponder> responder);
    // The answers ready at the front go out.
    void Flush();

private:
    explicit ReplyOrder(QTcpSocket* socket);
    QTcpSocket* const socket_;
    std::deque<std::shared_ptr<Reply>> replies_;
};

}  // namespace mc::server
