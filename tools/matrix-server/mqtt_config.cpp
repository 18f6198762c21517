/*
 * Turns the "mqtt" object of the configuration into an MqttConfig and answers with a text that is
 * empty on success or tells the first thing found wrong. TakeMqttConfig() walks the keys, hands
 * "tls" to TakeTls() and "credentials" to ReadMqttCredentials(), and compares the two topic roots
 * at the end. Keys taken before a failure stay in `config`, so it is fit for use only after an
 * empty answer.
 */
#include "mqtt_config.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>

namespace mc::server {

namespace {

constexpr qint64 kMaxCredentialsBytes = 4096;

// A topic level path of our own: no wildcards, no empty level, not too long.
bool ValidTopic(const QString& topic) {
    // "venue/hall-1" passes; "/venue", "venue//hall" and "venue/#" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$"));
    return topic.size() <= 64 && pattern.match(topic).hasMatch();
}

QString DefaultClientId() {
    // "hall.pc" gives "matrix-server-hall_pc". At most 14 + 32 = 46 characters come out, within
    // the 64 that a "client_id" key may have.
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return QStringLiteral("matrix-server-") + host.left(32);
}

// An absolute name comes back as it is; "ca.pem" in the folder "/etc/venue" becomes
// "/etc/venue/ca.pem".
QString Resolved(const QString& folder, const QString& file) { return QDir(folder).absoluteFilePath(file); }

QString TakeTls(const QJsonValue& value, const QString& folder, MqttConfig& config) {
    if (!value.isObject()) return QStringLiteral("\"tls\" is an object of \"ca_file\", \"cert_file\" and \"key_file\"");
    const QJsonObject tls = value.toObject();
    MqttTls files;
    for (auto it = tls.begin(); it != tls.end(); ++it) {
        QString* file = it.key() == "ca_file" ? &files.caFile
                        : it.key() == "cert_file" ? &files.certFile
                        : it.key() == "key_file" ? &files.keyFile : nullptr;
        if (!file) return QStringLiteral("\"tls\": unknown key \"%1\"").arg(it.key());
        if (!it.value().isString() || it.value().toString().isEmpty())
            return QStringLiteral("\"tls\": \"%1\" is a file name").arg(it.key());
        *file = Resolved(folder, it.value().toString());
    }
    if (files.caFile.isEmpty()) return QStringLiteral("\"tls\" needs \"ca_file\", the authority the broker is checked against");
    // The two tests differ when one file was given without the other; neither or both is accepted.
    if (files.certFile.isEmpty() != files.keyFile.isEmpty())
        return QStringLiteral("\"tls\": \"cert_file\" and \"key_file\" go together");
    config.tls = files;
    return {};
}

}  // namespace

QString TakeMqttConfig(const QJsonValue& value, const QString& folder, MqttConfig& config) {
    if (!value.isObject()) return QStringLiteral("\"mqtt\" is an object: {\"host\": \"127.0.0.1\", \"port\": 1883}");
    const QJsonObject mqtt = value.toObject();
    // Set before the loop so that a "client_id" key replaces it.
    config.clientId = DefaultClientId();
    for (auto it = mqtt.begin(); it != mqtt.end(); ++it) {
        const QString& key = it.key();
        const QString text = it.value().toString();
        if (key == "host") {
            if (!it.value().isString() || text.isEmpty() || text.size() > 255) return QStringLiteral("\"mqtt\": \"host\" is a host name or address");
            config.host = text;
        } else if (key == "port") {
            // JSON numbers are doubles, so 1883.5 is caught by comparing it with its whole part.
            // The range is tested first, which keeps the cast within int.
            const double port = it.value().toDouble(0);
            if (!it.value().isDouble() || port < 1 || port > 65535 || port != static_cast<int>(port))
                return QStringLiteral("\"mqtt\": \"port\" is a number 1 ... 65535");
            config.port = static_cast<int>(port);
        } else if (key == "credentials") {
            if (!it.value().isString() || text.isEmpty()) return QStringLiteral("\"mqtt\": \"credentials\" is a file name");
            QString error;
            if (!ReadMqttCredentials(Resolved(folder, text), config.user, config.password, error)) return "\"mqtt\": " + error;
        } else if (key == "tls") {
            if (QString problem = TakeTls(it.value(), folder, config); !problem.isEmpty()) return "\"mqtt\": " + problem;
        } else if (key == "prefix" || key == "topic") {
            if (!it.value().isString() || !ValidTopic(text))
                return QStringLiteral("\"mqtt\": \"%1\" is a topic of letters, digits, _ . - and /, not \"%2\"").arg(key, text);
            (key == "prefix" ? config.prefix : config.topic) = text;
        } else if (key == "client_id") {
            static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
            if (!it.value().isString() || !pattern.match(text).hasMatch())
                return QStringLiteral("\"mqtt\": \"client_id\" is 1 ... 64 of letters, digits, _ and -");
            config.clientId = text;
        } else {
            return QStringLiteral("\"mqtt\": unknown key \"%1\"").arg(key);
        }
    }
    // The slash keeps "home" and "homeassistant" apart while "home" and "home/av" overlap.
    // MqttBridge::Heard() tells discovery from commands by the prefix, so commands under it would
    // be taken for discovery. The test waits for the loop's end because either key may come last
    // or be left at its default.
    const auto under = [](const QString& inner, const QString& outer) { return inner == outer || inner.startsWith(outer + "/"); };
    if (under(config.topic, config.prefix) || under(config.prefix, config.topic))
        return QStringLiteral("\"mqtt\": \"topic\" and \"prefix\" must differ, neither under the other");
    return {};
}

bool ReadMqttCredentials(const QString& path, QString& user, QString& password, QString& error) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + QStringLiteral(": no such file");
        return false;
    }
    // A permission bit for the group or others refuses the file: 0640 & 077 is 040, while 0600 and
    // 0400 give 0.
    if ((info.st_mode & 077) != 0) {
        error = path + QStringLiteral(": others may read it (mode %1); it holds a password, so it must be mode 0600 "
                                      "(chmod 600 %2)")
                           .arg(info.st_mode & 0777, 4, 8, QChar('0'))
                           .arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCredentialsBytes) {
        error = path + QStringLiteral(": cannot be read, or is larger than a user and a password");
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    user = lines.value(0).trimmed();
    // Kept as typed, spaces included, but for one carriage return at the end; the user is trimmed.
    password = lines.value(1);
    if (password.endsWith('\r')) password.chop(1);
    // A user followed by a line break splits into two pieces and is taken with an empty password;
    // without the line break there is one piece, which is refused.
    if (user.isEmpty() || lines.size() < 2) {
        error = path + QStringLiteral(": the user goes on the first line, the password on the second");
        return false;
    }
    return true;
}

}  // namespace mc::server
