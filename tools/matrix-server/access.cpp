#include "access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace mc::server {

namespace {

constexpr int kTokenBytes = 32;
constexpr char kCookieName[] = "matrix_session";

// Compares in a time that does not depend on where the texts first differ.
bool SameText(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with OR, so the loop runs to the end even after a mismatch.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Reads errno, so it has to be called before any other call can change it.
QString Problem(const QString& file) {
    return file + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

bool MakeToken(const QString& file, QString& error) {
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QByteArray token = bytes.toHex();
    // O_EXCL makes this fail rather than overwrite a file that appeared since the caller looked,
    // and the mode applies from the moment the file exists.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return error = Problem(file), false;
    const bool written =
        ::write(fd, token.constData(), static_cast<size_t>(token.size())) == token.size() &&
        ::write(fd, "\n", 1) == 1 && ::fsync(fd) == 0;
    if (!written) error = Problem(file);
    ::close(fd);
    // A partly written file must not stay: the next start would find it and make no new token.
    if (!written) ::unlink(QFile::encodeName(file).constData());
    return written;
}

}  // namespace

bool Access::RequireToken(const QString& file, QString& error) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return error = file + ": its folder cannot be made", false;
    if (!QFileInfo::exists(file) && !MakeToken(file, error)) return false;
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return error = Problem(file), false;
    if ((info.st_mode & 077) != 0)
        return error = file + ": others may read it; chmod 600 it", false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return error = file + ": " + in.errorString(), false;
    const QByteArray token = in.readAll().trimmed();
    if (token.size() < kTokenBytes)
        return error = file + ": holds no token; remove it to have one made", false;
    token_ = token;
    session_ = QMessageAuthenticationCode::hash("matrix-server session", token_,
                                                QCryptographicHash::Sha256)
                   .toHex();
    return true;
}

bool Access::IsToken(const QByteArray& token) const {
    return !token_.isEmpty() && SameText(token, token_);
}

QByteArray Access::SessionCookie() const {
    return QByteArray(kCookieName) + "=" + session_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool Access::Allows(const QByteArray& authorization, const QByteArray& cookies) const {
    if (token_.isEmpty()) return true;
    const QByteArray scheme = "bearer ";
    if (authorization.left(scheme.size()).toLower() == scheme &&
        SameText(authorization.mid(scheme.size()).trimmed(), token_))
        return true;
    for (const QByteArray& cookie : cookies.split(';')) {
        const QByteArray pair = cookie.trimmed();
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals) == kCookieName && SameText(pair.mid(equals + 1), session_))
            return true;
    }
    return false;
}

}  // namespace mc::server
