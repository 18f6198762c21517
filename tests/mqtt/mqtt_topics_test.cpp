// What the server says on MQTT and what it takes, without a broker.

#include "mqtt_topics.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <map>
#include <set>

namespace mc::server {
namespace {

// In order: the first level of state and command topics, the first level of discovery topics, and
// the start of device identifiers, as in "mc_hall".
const MqttTopics kTopics{"matrix-server", "homeassistant", "mc"};

// A switcher's state with its link up and input 1 on output A through input 4 on D. Input names
// are keyed by the input number as text. There is no "beep" key, so a test that needs one adds it.
QJsonObject Hall(const QJsonObject& inputNames = {}, const QJsonObject& presets = {}) {
    return {{"name", "hall"},
            {"link", "up"},
            {"routing", QJsonObject{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}},
            {"device", QJsonObject{{"type", "HDMI MATRIX"}, {"size", "4x4"}, {"version", "1.2"}}},
            {"names", QJsonObject{{"inputs", inputNames}}},
            {"presets", presets}};
}

QJsonObject Json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

TEST(MqttInputLabels, ANameIsTheOptionUnlessItWouldBeMistakenForAnotherInput) {
    // A name is dropped when it could also mean another input. With input 1 named "2", the payload
    // "2" would fit both, so input 1 falls back to "Input 1"; input 2 named "2" is unambiguous and
    // keeps it. When two inputs share a name, both lose it, not just the second.
    const struct {
        const char* why;
        QJsonObject names;
        QStringList labels;
    } cases[] = {
        {"none named", {}, {"Input 1", "Input 2", "Input 3", "Input 4"}},
        {"named", {{"1", "Laptop"}, {"3", "Camera"}}, {"Laptop", "Input 2", "Camera", "Input 4"}},
        {"one name twice, in any case", {{"1", "Deck"}, {"2", "deck"}}, {"Input 1", "Input 2", "Input 3", "Input 4"}},
        {"another input's number", {{"1", "2"}}, {"Input 1", "Input 2", "Input 3", "Input 4"}},
        {"its own number", {{"2", "2"}}, {"Input 1", "2", "Input 3", "Input 4"}},
        {"another input's stand-in name", {{"1", "input 2"}}, {"Input 1", "Input 2", "Input 3", "Input 4"}},
        {"blank", {{"4", "  "}}, {"Input 1", "Input 2", "Input 3", "Input 4"}},
    };
    for (const auto& row : cases) EXPECT_EQ(InputLabels(Hall(row.names)), row.labels) << row.why;
}

TEST(MqttCommands, TakeAnInputByNumberOrNameAndRefuseWhatIsWrong) {
    const QJsonObject hall = Hall({{"2", "Laptop"}}, {{"movie", QJsonObject{{"routing", QJsonObject{{"A", 2}}}}}});
    // Refused rows stop at the error, as kind and input are not compared for them. Recall and beep
    // rows leave input at 0, which is then the value expected of the command.
    const struct {
        const char* topic;
        // A QByteArray and not a C string, because one row holds a NUL byte and needs its explicit
        // length of 2 to keep it.
        QByteArray payload;
        const char* error;  // "": taken
        MqttCommand::Kind kind = MqttCommand::Kind::Route;
        int input = 0;
    } cases[] = {
        {"matrix-server/hall/output/C/set", "3", "", MqttCommand::Kind::Route, 3},
        {"matrix-server/hall/output/C/set", " laptop \n", "", MqttCommand::Kind::Route, 2},
        {"matrix-server/hall/output/C/set", "Input 4", "", MqttCommand::Kind::Route, 4},
        {"matrix-server/hall/output/C/set", "Input 2", "is no input"},  // named, so not by its stand-in
        {"matrix-server/hall/output/C/set", "03", "is no input"},
        {"matrix-server/hall/output/C/set", "-1", "is no input"},
        {"matrix-server/hall/output/C/set", QByteArray("1\0", 2), "not UTF-8 text"},
        {"matrix-server/hall/output/c/set", "1", "no output \"c\""},
        {"matrix-server/hall/output/AB/set", "1", "no output \"AB\""},
        {"matrix-server/hall/output/A", "1", "no command is taken on this topic"},
        {"matrix-server/hall/recall", "movie", "", MqttCommand::Kind::Recall},
        {"matrix-server/hall/recall", "Movie", "there is no preset \"Movie\"; the presets are \"movie\""},
        {"matrix-server/hall/beep/set", "ON", "", MqttCommand::Kind::Beep},
        {"matrix-server/hall/beep/set", "1", "neither \"on\" nor \"off\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.topic) + " " + row.payload.toStdString());
        QString error;
        const std::optional<MqttCommand> command = ParseCommand(kTopics, row.topic, row.payload, hall, error);
        // Tests the first character: an empty string means the command must be taken, anything
        // else is text the error must contain.
        if (*row.error) {
            EXPECT_FALSE(command);
            EXPECT_TRUE(error.contains(row.error)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(command) << error.toStdString();
        EXPECT_EQ(command->switcher, "hall");
        EXPECT_EQ(command->kind, row.kind);
        EXPECT_EQ(command->input, row.input);
    }
}

TEST(MqttDiscovery, ThePresetsAreOneSelectOfTheirNamesAndNoneWithoutPresets) {
    const QJsonObject routing{{"routing", QJsonObject{{"A", 1}}}};
    const MqttMessages messages =
        DiscoveryMessages(kTopics, "hall", Hall({}, {{"a b", routing}, {"a_b", routing}, {"A b", routing}}));
    const QJsonObject select = Json(messages.at("homeassistant/select/mc_hall/preset/config"));
    EXPECT_EQ(select.value("options").toArray(), (QJsonArray{"A b", "a b", "a_b"}));
    EXPECT_EQ(select.value("state_topic").toString(), "matrix-server/hall/active_preset");
    EXPECT_EQ(select.value("command_topic").toString(), "matrix-server/hall/recall");
    EXPECT_EQ(DiscoveryMessages(kTopics, "hall", Hall()).count("homeassistant/select/mc_hall/preset/config"), 0u);
}

TEST(MqttDiscovery, EachSwitcherIsADeviceOfItsOwnWithASelectForEachOutputAndThePresetsAndItsLink) {
    const QJsonObject presets{{"movie", QJsonObject{{"routing", QJsonObject{{"A", 2}}}}}};
    std::set<QString> topics, devices;
    for (const char* switcher : {"hall", "stage"}) {
        std::map<QString, int> components;
        for (const auto& [topic, payload] : DiscoveryMessages(kTopics, switcher, Hall({}, presets))) {
            EXPECT_TRUE(topics.insert(topic).second) << topic.toStdString();
            ++components[topic.section('/', 1, 1)];
            devices.insert(Json(payload).value("device").toObject().value("identifiers").toArray()[0].toString());
        }
        EXPECT_EQ(components, (std::map<QString, int>{{"select", 5}, {"binary_sensor", 1}})) << switcher;
    }
    EXPECT_EQ(devices, (std::set<QString>{"mc_hall", "mc_stage"}));
}

TEST(MqttState, ALinkDownMakesTheSwitcherUnavailableAndKeepsWhatWasReadLast) {
    QJsonObject hall = Hall();
    hall["link"] = "down";
    hall["beep"] = false;
    const MqttMessages messages = StateMessages(kTopics, "hall", hall);
    EXPECT_EQ(messages.at("matrix-server/hall/availability"), "offline");
    EXPECT_EQ(messages.at("matrix-server/hall/link"), "down");
    EXPECT_EQ(Json(messages.at("matrix-server/hall/output/B")), (QJsonObject{{"input", 2}, {"name", "Input 2"}}));
    EXPECT_EQ(messages.at("matrix-server/hall/active_preset"), "");
    EXPECT_EQ(messages.at("matrix-server/hall/beep"), "off");
}

}  // namespace
}  // namespace mc::server
