#include "http_config.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace mc::server {

namespace {

struct NumberKey {
    const char* key;
    int HttpConfig::*field;
    int max;
};
const NumberKey kNumbers[] = {
    {"header_timeout_seconds", &HttpConfig::headerTimeoutSeconds, 3600},
    {"idle_timeout_seconds", &HttpConfig::idleTimeoutSeconds, 24 * 3600},
    {"max_connections", &HttpConfig::maxConnections, 100'000},
    {"max_connections_per_client", &HttpConfig::maxConnectionsPerClient, 100'000},
};

// What a browser sends as Origin: a scheme, a host and a port when it is not the scheme's own.
bool ValidOrigin(const QString& origin) {
    const QUrl url(origin, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
           !url.host().isEmpty() && url.path().isEmpty() && !url.hasQuery() &&
           !url.hasFragment() && url.userInfo().isEmpty() &&
           url.toString(QUrl::FullyEncoded) == origin;
}

QString TakeOrigins(const QJsonValue& value, HttpConfig& config) {
    const QString usage = QStringLiteral("\"cors_origins\" is a list of origins, e.g. [\"http://dashboard.lan:8123\"]");
    if (!value.isArray()) return usage;
    for (const QJsonValue& origin : value.toArray()) {
        if (!origin.isString()) return usage;
        if (!ValidOrigin(origin.toString()))
            return usage + QStringLiteral("; \"%1\" is none").arg(origin.toString());
        config.corsOrigins.append(origin.toString());
    }
    return {};
}

}  // namespace

QString TakeHttpConfig(const QJsonValue& value, HttpConfig& config) {
    if (!value.isObject()) return QStringLiteral("\"http\" is an object: {\"idle_timeout_seconds\": 60, ...}");
    const QJsonObject http = value.toObject();
    for (auto it = http.begin(); it != http.end(); ++it) {
        if (it.key() == "cors_origins") {
            if (QString problem = TakeOrigins(it.value(), config); !problem.isEmpty()) return problem;
            continue;
        }
        const NumberKey* number = nullptr;
        for (const NumberKey& entry : kNumbers)
            if (it.key() == QLatin1String(entry.key)) number = &entry;
        if (!number) return QStringLiteral("\"http\": unknown key \"%1\"").arg(it.key());
        const double given = it.value().toDouble(-1);
        if (!it.value().isDouble() || given < 1 || given > number->max || given != static_cast<int>(given))
            return QStringLiteral("\"http\": \"%1\" is a whole number 1 ... %2").arg(it.key()).arg(number->max);
        config.*(number->field) = static_cast<int>(given);
    }
    return {};
}

}  // namespace mc::server
