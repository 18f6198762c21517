// The configuration's "http" object: its defaults, what it takes, and each wrong value
// named.

#include "http_config.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace mc::server {
namespace {

QString Take(const char* json, HttpConfig& config) {
    return TakeHttpConfig(QJsonDocument::fromJson(json).object().value("http"), config);
}

TEST(HttpConfig, TakesTheBoundsAndTheOriginsOverTheDefaults) {
    HttpConfig config;
    EXPECT_EQ(config.headerTimeoutSeconds, 10);
    EXPECT_EQ(config.idleTimeoutSeconds, 60);
    ASSERT_EQ(Take(R"({"http": {"idle_timeout_seconds": 5, "max_connections_per_client": 8,
                                "cors_origins": ["http://dashboard.lan:8123", "https://ha.lan"]}})",
                   config),
              "");
    EXPECT_EQ(config.idleTimeoutSeconds, 5);
    EXPECT_EQ(config.maxConnectionsPerClient, 8);
    EXPECT_EQ(config.maxConnections, 4096);
    EXPECT_EQ(config.corsOrigins, (QStringList{"http://dashboard.lan:8123", "https://ha.lan"}));
}

TEST(HttpConfig, AWrongValueIsNamed) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"http": 10})", "\"http\" is an object"},
        {R"({"http": {"idle_timeout": 5}})", "\"http\": unknown key \"idle_timeout\""},
        {R"({"http": {"header_timeout_seconds": 0}})", "\"http\": \"header_timeout_seconds\" is a whole number 1 ... 3600"},
        {R"({"http": {"max_connections": 2.5}})", "\"http\": \"max_connections\" is a whole number"},
        {R"({"http": {"max_connections": "8"}})", "\"http\": \"max_connections\" is a whole number"},
        {R"({"http": {"cors_origins": "http://a.lan"}})", "\"cors_origins\" is a list of origins"},
        {R"({"http": {"cors_origins": ["http://a.lan/"]}})", "\"cors_origins\" is a list of origins, e.g. [\"http://dashboard.lan:8123\"]; \"http://a.lan/\" is none"},
        {R"({"http": {"cors_origins": ["a.lan"]}})", "\"cors_origins\" is a list of origins"},
        {R"({"http": {"cors_origins": ["ftp://a.lan"]}})", "\"cors_origins\" is a list of origins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        HttpConfig config;
        EXPECT_TRUE(Take(c.json, config).startsWith(c.error)) << Take(c.json, config).toStdString();
    }
}

}  // namespace
}  // namespace mc::server
