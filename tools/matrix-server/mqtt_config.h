#pragma once
// The configuration's "mqtt" object: the broker, the credentials file, TLS when asked, and
// the topics. {"host": "127.0.0.1", "port": 1883, "credentials": "FILE",
// "tls": {"ca_file": "...", "cert_file": "...", "key_file": "..."}, "prefix": "homeassistant",
// "topic": "matrix-server", "client_id": "matrix-server-HOST"}

#include <QJsonValue>
#include <QString>
#include <optional>

namespace mc::server {

struct MqttTls {
    QString caFile;    // the authority the broker's certificate is checked against
    QString certFile;  // with keyFile: this server's own certificate, when the broker asks
    QString keyFile;
};

struct MqttConfig {
    QString host = "127.0.0.1";
    int port = 1883;
    QString user;      // empty: no login
    QString password;  // never logged
    std::optional<MqttTls> tls;
    QString prefix = "homeassistant";  // Home Assistant's discovery prefix
    QString topic = "matrix-server";   // the switchers' own topics lie under it
    QString clientId;                  // also the root of every unique id
};

// The --help text's part on MQTT.
inline constexpr char kMqttHelp[] =
    "\nMQTT:\n"
    "  With \"mqtt\": {\"host\": \"127.0.0.1\", \"port\": 1883, \"credentials\": \"FILE\"} in the\n"
    "  configuration (FILE beside it: the user on its first line, the password on its second,\n"
    "  mode 0600) each switcher is published, retained, under matrix-server/NAME/: link,\n"
    "  availability, output/A ... output/D, device, edid/1 ... edid/4, active_preset, beep; and\n"
    "  matrix-server/status, \"offline\" when the server is lost. Commands: output/A/set (an\n"
    "  input's number or name), recall (a preset's name), beep/set (on or off). Home\n"
    "  Assistant finds each switcher under homeassistant/: a select for each output, one for\n"
    "  the presets, a binary sensor for the link. Also \"tls\": {\"ca_file\": ...,\n"
    "  \"cert_file\": ..., \"key_file\": ...}, \"prefix\" (the discovery's), \"topic\" (instead of\n"
    "  matrix-server), \"client_id\".\n";

// `value` taken into `config`; an empty text when it is one, else what is wrong. Relative
// file names are read beside the configuration file, in `folder`.
QString TakeMqttConfig(const QJsonValue& value, const QString& folder, MqttConfig& config);

// The user (first line) and password (second line) of a file that only its owner may read
// (mode 0600 or 0400); false with `error` naming the file and what is wrong, never its text.
bool ReadMqttCredentials(const QString& path, QString& user, QString& password, QString& error);

}  // namespace mc::server
