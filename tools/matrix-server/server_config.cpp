#include "server_config.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <set>

#include "ctl_args.h"
#include "json_file.h"
#include "link/link_notes.h"

namespace mc::server {

namespace {

constexpr int kMaxSwitchers = 64;
// Fractions of a second are taken: a soak runs a day's read-backs in minutes.
constexpr double kMinReadbackSeconds = 0.05;
constexpr int kMaxReadbackSeconds = 24 * 3600;

// Capitals are refused, so two names cannot differ by case alone. A missing "name" arrives as ""
// and fails the minimum length.
bool ValidName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_-]{1,32}$"));
    return pattern.match(name).hasMatch();
}

// One entry of "switchers"; an empty text when taken.
QString TakeSwitcher(const QJsonValue& value, SwitcherConfig& switcher) {
    if (!value.isObject()) return QStringLiteral("each switcher is an object");
    const QJsonObject entry = value.toObject();
    switcher.name = entry.value(QStringLiteral("name")).toString();
    if (!ValidName(switcher.name))
        return QStringLiteral("a switcher's name is 1 ... 32 of a-z, 0-9, _ and -, not \"%1\"")
            .arg(switcher.name);
    const bool tcp = entry.contains(QStringLiteral("tcp"));
    if (tcp == entry.contains(QStringLiteral("port")))
        return switcher.name +
               QStringLiteral(": give either \"tcp\": \"HOST[:PORT]\" or \"port\": \"COMn\"");
    for (const QString& key : entry.keys())
        if (key != QStringLiteral("name") && key != QStringLiteral("tcp") &&
            key != QStringLiteral("port"))
            return switcher.name + QStringLiteral(": unknown key \"%1\"").arg(key);
    const std::string text =
        entry.value(tcp ? QStringLiteral("tcp") : QStringLiteral("port")).toString().toStdString();
    if (tcp) {
        const std::optional<ctl::TcpAddress> address = ctl::ParseTcpAddress(text);
        if (!address)
            return switcher.name + QStringLiteral(": \"tcp\" takes HOST or HOST:PORT, not \"%1\"")
                                       .arg(text.c_str());
        switcher.link.kind = driver::LinkChoice::Kind::Tcp;
        switcher.link.host = address->host;
        switcher.link.port = address->port;
        switcher.via = QStringLiteral("tcp ") +
                       QString::fromStdString(AddressText(address->host, address->port));
    } else {
        const std::optional<int> port = ctl::ComPortNumber(text);
        if (!port)
            return switcher.name +
                   QStringLiteral(": \"port\" takes COM1 ... COM19, not \"%1\"").arg(text.c_str());
        switcher.link.kind = driver::LinkChoice::Kind::Serial;
        switcher.link.comPort = *port;
        switcher.via = QString::fromStdString(text);
    }
    return {};
}

}  // namespace

bool LoadServerConfig(const QString& path, ServerConfig& config, QString& error) {
    const JsonRead read = ReadJsonFile(path);
    if (read.missing) error = path + QStringLiteral(": no such file");
    if (!read.object) {
        if (error.isEmpty()) error = read.error;
        return false;
    }
    const QJsonObject& root = *read.object;
    const QJsonValue list = root.value(QStringLiteral("switchers"));
    if (!list.isArray() || list.toArray().isEmpty() || list.toArray().size() > kMaxSwitchers) {
        error =
            path +
            QStringLiteral(": \"switchers\" is a list of 1 ... %1 switchers").arg(kMaxSwitchers);
        return false;
    }
    std::set<QString> names;
    for (const QJsonValue& value : list.toArray()) {
        SwitcherConfig switcher;
        if (QString problem = TakeSwitcher(value, switcher); !problem.isEmpty()) {
            error = path + ": " + problem;
            return false;
        }
        if (!names.insert(switcher.name).second) {
            error = path + QStringLiteral(": the name \"%1\" is given twice").arg(switcher.name);
            return false;
        }
        config.switchers.push_back(switcher);
    }
    if (root.contains(QStringLiteral("readback_seconds"))) {
        const QJsonValue seconds = root.value(QStringLiteral("readback_seconds"));
        const double value = seconds.toDouble(-1);
        if (!seconds.isDouble() || (value != 0 && value < kMinReadbackSeconds) ||
            value > kMaxReadbackSeconds) {
            error = path + QStringLiteral(": \"readback_seconds\" is 0 (none) or %1 ... %2")
                               .arg(kMinReadbackSeconds)
                               .arg(kMaxReadbackSeconds);
            return false;
        }
        config.readbackMs = static_cast<int>(value * 1000 + 0.5);
    }
    if (root.contains(QStringLiteral("http"))) {
        if (QString problem = TakeHttpConfig(root.value(QStringLiteral("http")), config.http);
            !problem.isEmpty()) {
            error = path + ": " + problem;
            return false;
        }
    }
    if (root.contains(QStringLiteral("mqtt"))) {
        MqttConfig mqtt;
        if (QString problem = TakeMqttConfig(root.value(QStringLiteral("mqtt")), QFileInfo(path).absolutePath(), mqtt);
            !problem.isEmpty()) {
            error = path + ": " + problem;
            return false;
        }
        config.mqtt = mqtt;
    }
    return true;
}

}  // namespace mc::server
