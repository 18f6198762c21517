#pragma once
// JSON files the server reads and writes: a file that does not parse is refused with its
// line and column and left as it is; a file is written whole or not at all (a temporary
// file beside it, flushed to the disk, then renamed over it).

#include <QJsonObject>
#include <QString>
#include <optional>

namespace mc::server {

struct JsonRead {
    std::optional<QJsonObject> object;  // empty when the file is missing or refused
    bool missing = false;
    QString error;  // "FILE: line 3, column 7: unterminated string" (or "not an object")
};

JsonRead ReadJsonFile(const QString& path);
// `text` parsed; the error names `source`, line and column.
JsonRead ParseJson(const QByteArray& text, const QString& source);

// False with `error` set when the file could not be written; the old file is then intact.
bool WriteJsonFileAtomically(const QString& path, const QJsonObject& object, QString& error);

}  // namespace mc::server
