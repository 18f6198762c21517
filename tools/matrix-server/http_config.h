#pragma once
// The configuration's "http" object: how long a connection may take to send a request and
// may stay idle between two, how many connections are held at once (overall and from one
// client's address), and the origins of other sites' pages (dashboards) that may call the
// API. {"header_timeout_seconds": 10, "idle_timeout_seconds": 60, "max_connections": 4096,
// "max_connections_per_client": 256, "cors_origins": ["http://dashboard.lan:8123"]}

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace mc::server {

struct HttpConfig {
    int headerTimeoutSeconds = 10;  // from the connection, or its first byte, to a whole request
    int idleTimeoutSeconds = 60;    // between an answer and the next request's first byte
    int maxConnections = 4096;
    int maxConnectionsPerClient = 256;
    QStringList corsOrigins;  // "http://HOST[:PORT]" as browsers send them; none by default
};

// `value` taken into `config`; an empty text when it is one, else what is wrong.
QString TakeHttpConfig(const QJsonValue& value, HttpConfig& config);

}  // namespace mc::server
