/*
 * Reads JSON objects from text or files and writes them back so that a crash leaves either the old
 * file or the new one. Reading tells a missing file from a faulty one, and parse errors name the
 * source, line and column. Writing goes to a temporary file that replaces the target only when
 * complete.
 */
#include "json_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cerrno>
#include <cstring>

namespace mc::server {

namespace {

// The line and column (both from 1) of byte `offset` of `text`.
QString Position(const QByteArray& text, qsizetype offset) {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // a character, not the rest of a UTF-8 sequence
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped; one
        // interrupted by a signal is tried again.
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

JsonRead ParseJson(const QByteArray& text, const QString& source) {
    JsonRead read;
    QJsonParseError problem{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &problem);
    if (problem.error != QJsonParseError::NoError)
        read.error = source + ": " + Position(text, problem.offset) + ": " + problem.errorString();
    else if (!document.isObject())
        read.error = source + ": line 1, column 1: not a JSON object";
    else
        read.object = document.object();
    return read;
}

JsonRead ReadJsonFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        JsonRead read;
        read.missing = true;
        return read;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        JsonRead read;
        read.error = path + ": " + file.errorString();
        return read;
    }
    return ParseJson(file.readAll(), path);
}

bool WriteJsonFileAtomically(const QString& path, const QJsonObject& object, QString& error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        error = info.absolutePath() + ": cannot be made";
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // Made in the target's own folder, because a rename replaces a file in one step only within a
    // file system. mkstemp fills in the X's in place and creates the file with mode 0600, which
    // the target then has.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The contents are forced to disk before the rename; otherwise a crash could leave the final
    // name on incomplete data.
    const bool written =
        WriteAll(fd, QJsonDocument(object).toJson(QJsonDocument::Indented)) && ::fsync(fd) == 0;
    // Saved because close may change errno. A failed write reports this value, a failed rename its
    // own.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        error = path + ": " + QString::fromLocal8Bit(std::strerror(written ? errno : savedErrno));
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself is on the disk only once the folder is.
    if (const int dir =
            ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace mc::server
