#pragma once
// Who may ask: on loopback everyone on this machine; off loopback only who shows the token,
// as "Authorization: Bearer TOKEN" (the scheme's name in any case), or the session cookie a
// browser is given for it at the page's one way in, /?token=TOKEN. The cookie holds a key
// made from the token, not the token, so the token never travels again after that first
// request. The token is made at the first start off loopback and kept in a file of mode
// 0600; it is never printed.

#include <QByteArray>
#include <QString>

namespace mc::server {

class Access {
public:
    // No token needed.
    Access() = default;
    // The token of `file`, made there when the file does not exist; false with `error` when
    // it cannot be read or made, or others may read it.
    bool RequireToken(const QString& file, QString& error);

    bool Required() const { return !token_.isEmpty(); }
    // The request's "Authorization" and "Cookie" headers show the token or the session.
    bool Allows(const QByteArray& authorization, const QByteArray& cookies) const;
    // The token given at the page's way in.
    bool IsToken(const QByteArray& token) const;
    // The "Set-Cookie" value that opens a browser's session.
    QByteArray SessionCookie() const;

private:
    QByteArray token_;
    QByteArray session_;  // the cookie's value, made from the token
};

}  // namespace mc::server
