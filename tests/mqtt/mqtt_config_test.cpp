// The configuration's "mqtt" object and its credentials file.

#include "mqtt_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <fstream>

namespace mc::server {
namespace {

class MqttConfigTest : public ::testing::Test {
protected:
    // Relative file names in the JSON are resolved against the temporary folder, and the result is
    // the error text, empty on success. Text that does not parse becomes an empty object here, so
    // a typo in a test's JSON acts like "{}" instead of failing by itself.
    QString Take(const char* json, MqttConfig& config) {
        return TakeMqttConfig(QJsonDocument::fromJson(json).object(), folder.path(), config);
    }
    // The unnamed stream is destroyed at the end of its statement, so the text is written and the
    // file closed before chmod runs. chmod then sets the exact mode, whatever the umask left.
    void Credentials(const char* text, mode_t mode) {
        const std::string path = (folder.path() + "/credentials").toStdString();
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    }
    QTemporaryDir folder;
};

TEST_F(MqttConfigTest, TakesTheBrokerItsCredentialsAndTheTopics) {
    Credentials("matrix\nsecret word\n", 0600);
    MqttConfig config;
    ASSERT_EQ(Take(R"({"host": "broker.lan", "port": 8883, "credentials": "credentials", "prefix": "ha",
                       "topic": "venue/av", "client_id": "hall-server", "tls": {"ca_file": "ca.pem"}})",
                   config),
              "");
    EXPECT_EQ(config.host, "broker.lan");
    EXPECT_EQ(config.port, 8883);
    EXPECT_EQ(config.user, "matrix");
    EXPECT_EQ(config.password, "secret word");
    EXPECT_EQ(config.prefix, "ha");
    EXPECT_EQ(config.topic, "venue/av");
    EXPECT_EQ(config.clientId, "hall-server");
    ASSERT_TRUE(config.tls);
    EXPECT_EQ(config.tls->caFile, folder.path() + "/ca.pem");

    // A second object, so that nothing set by the full configuration above can pass for a default.
    MqttConfig defaults;
    ASSERT_EQ(Take("{}", defaults), "");
    EXPECT_EQ(defaults.port, 1883);
    EXPECT_EQ(defaults.prefix, "homeassistant");
    EXPECT_TRUE(defaults.clientId.startsWith("matrix-server-"));
}

TEST_F(MqttConfigTest, RefusesWhatIsWrongSayingWhat) {
    Credentials("matrix\nsecret word\n", 0600);
    // Rows leave out what they do not test, so defaults take part: the topic "homeassistant"
    // equals the default prefix, and "homeassistant/av" lies under it. The "av" row nests the
    // other way round, with the prefix under the topic.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"port": 0})", "\"port\" is a number 1 ... 65535"},
        {R"({"port": "1883"})", "\"port\" is a number"},
        {R"({"host": ""})", "\"host\" is a host name"},
        {R"({"prefix": "home/#"})", "\"prefix\" is a topic"},
        {R"({"topic": "/lead"})", "\"topic\" is a topic"},
        {R"({"topic": "homeassistant"})", "must differ"},
        {R"({"topic": "homeassistant/av"})", "neither under the other"},
        {R"({"topic": "av", "prefix": "av/ha"})", "neither under the other"},
        {R"({"client_id": "a b"})", "\"client_id\""},
        {R"({"tls": {"cert_file": "c.pem"}})", "needs \"ca_file\""},
        {R"({"tls": {"ca_file": "ca.pem", "key_file": "k.pem"}})", "go together"},
        {R"({"credentials": "nowhere"})", "nowhere: no such file"},
        {R"({"user": "matrix"})", "unknown key \"user\""},
    };
    for (const auto& row : cases) {
        MqttConfig config;
        const QString error = Take(row.json, config);
        EXPECT_TRUE(error.contains(row.error)) << row.json << ": " << error.toStdString();
    }
}

TEST_F(MqttConfigTest, CredentialsOthersMayReadOrWithoutAPasswordAreRefusedWithoutShowingThem) {
    // The first two rows have good text and fail on the mode alone; the last two have mode 0600
    // and fail on a missing line.
    const struct {
        const char* text;
        mode_t mode;
        const char* error;
    } cases[] = {
        {"matrix\nsecret word\n", 0644, "(mode 0644); it holds a password, so it must be mode 0600"},
        {"matrix\nsecret word\n", 0640, "mode 0640"},
        {"matrix", 0600, "the password on the second"},
        {"\nsecret word\n", 0600, "the user goes on the first line"},
    };
    for (const auto& row : cases) {
        Credentials(row.text, row.mode);
        QString user, password, error;
        EXPECT_FALSE(ReadMqttCredentials(folder.path() + "/credentials", user, password, error)) << row.error;
        EXPECT_TRUE(error.contains(row.error)) << error.toStdString();
        // Where a row has a password it contains "secret", so an error text that quoted it would
        // be caught here.
        EXPECT_FALSE(error.contains("secret")) << error.toStdString();
    }
    // This case comes last because an ordinary user could not reopen a 0400 file to write another
    // row. The mode is accepted as well as 0600, and the CRLF line ends must not leave a carriage
    // return in the password.
    Credentials("matrix\r\nsecret word\r\n", 0400);
    QString user, password, error;
    EXPECT_TRUE(ReadMqttCredentials(folder.path() + "/credentials", user, password, error)) << error.toStdString();
    EXPECT_EQ(password, "secret word");
}

}  // namespace
}  // namespace mc::server
