#pragma once
// Who may ask: on loopback everyone on this machine; off loopback only who shows the token,
// as "Authorization: Bearer TOKEN" or "?token=TOKEN" (the web page and the live stream).
// The token is made at the first start off loopback and kept in a file of mode 0600; it is
// never printed.

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

namespace mc::server {

class Access {
public:
    // No token needed.
    Access() = default;
    // The token of `file`, made there when the file does not exist; false with `error` when
    // it cannot be read or made, or others may read it.
    bool RequireToken(const QString& file, QString& error);

    bool Required() const { return !token_.isEmpty(); }
    bool Allows(const QByteArray& authorization, const QUrlQuery& query) const;

private:
    QByteArray token_;
};

}  // namespace mc::server
