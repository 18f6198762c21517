#pragma once
// The configuration file: the switchers, each a name and its link, and how often each is
// read back. {"switchers": [{"name": "hall", "tcp": "127.0.0.1:8000"},
// {"name": "stage", "port": "COM3"}], "readback_seconds": 10}, the HTTP side's bounds,
// "http": {...} (http_config.h), and a broker to publish to, "mqtt": {...} (mqtt_config.h).

#include <QString>
#include <vector>

#include "driver/driver.h"
#include "http_config.h"
#include "mqtt_config.h"

namespace mc::server {

inline constexpr int kDefaultReadbackMs = 10'000;

struct SwitcherConfig {
    QString name;  // [a-z0-9_-], 1 ... 32 characters: it stands in the API's paths
    driver::LinkChoice link;
    QString via;  // "tcp 127.0.0.1:8000", "COM3"
};

struct ServerConfig {
    std::vector<SwitcherConfig> switchers;
    int readbackMs = kDefaultReadbackMs;  // 0: no periodic read-back
    HttpConfig http;
    std::optional<MqttConfig> mqtt;  // a broker to publish to
};

// The file read; false with `error` naming what is wrong (and where).
bool LoadServerConfig(const QString& path, ServerConfig& config, QString& error);

}  // namespace mc::server
