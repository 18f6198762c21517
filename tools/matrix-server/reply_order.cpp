#include "reply_order.h"

#include <QJsonDocument>

#include "connection_guard.h"

namespace mc::server {

namespace {

constexpr const char* kName = "mcReplyOrder";

}  // namespace

Reply::Reply(std::unique_ptr<HttpResponder> responder, ReplyOrder& order)
    : responder_(std::move(responder)),
      order_(&order),
      headers_{{"Cache-Control", "no-store"},
               {"X-Content-Type-Options", "nosniff"},
               {"Referrer-Policy", "no-referrer"}} {}

void Reply::Json(int status, const QJsonObject& body, const HttpHeaders& extra) {
    Send(status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact), extra);
}

void Reply::Error(int status, const QString& error, const HttpHeaders& extra) {
    Json(status, QJsonObject{{"error", error}}, extra);
}

void Reply::Send(int status, const QByteArray& type, const QByteArray& body, const HttpHeaders& extra) {
    if (ready_ || !order_) return;
    ready_ = true;
    status_ = status;
    body_ = body;
    headers_.emplace_back("Content-Type", type);
    headers_.insert(headers_.end(), extra.begin(), extra.end());
    order_->Flush();
}

ReplyOrder& ReplyOrder::Of(QTcpSocket* socket) {
    // Found by its name: without a meta-object of its own, a cast would take any child.
    QObject* order = socket->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    return order ? *static_cast<ReplyOrder*>(order) : *new ReplyOrder(socket);
}

ReplyOrder::ReplyOrder(QTcpSocket* socket) : QObject(socket), socket_(socket) {
    setObjectName(kName);
}

std::shared_ptr<Reply> ReplyOrder::Add(std::unique_ptr<HttpResponder> responder) {
    return replies_.emplace_back(std::make_shared<Reply>(std::move(responder), *this));
}

void ReplyOrder::Flush() {
    while (!replies_.empty() && replies_.front()->Ready()) {
        const std::shared_ptr<Reply> reply = std::move(replies_.front());
        replies_.pop_front();
        reply->Write();
    }
    if (replies_.empty()) ConnectionGuard::Answered(socket_);
}

}  // namespace mc::server
