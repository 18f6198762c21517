// matrix-server on a Mosquitto broker of the test's own, with matrix-sim as the switcher: on
// TCP for the server, and on a pseudo-terminal standing for the front panel.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <fstream>
#include <set>

#include "../net/private_lan.h"
#include "../server/server_fixture.h"
#include "mqtt_broker.h"

namespace mc::test {
namespace {

// The COM number given to the simulator's serial end; SetUp leads the other ports nowhere.
constexpr int kPanelCom = 6;
constexpr int kSessionQueue = 16;  // commands a session holds

// Text that is no JSON object, the empty one included, gives an empty object: its fields read as 0
// or "", so a check on them fails instead of crashing.
QJsonObject Json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// Gives each test its own folder, broker, simulator and connected watcher. The server is left to
// the test, which can first leave retained messages on the broker, restart the simulator with
// faults or turn on TLS.
class MqttServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = BrokerProcess::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(portMap.LeadOtherPortsNowhere(kPanelCom));
        ASSERT_TRUE(broker.Start(dir.Path())) << broker.Log();
        ASSERT_TRUE(StartSim()) << sim.Output();
        // Connected before any server runs, so the watcher hears what the server publishes from
        // its first message on.
        ASSERT_TRUE(watcher.Connect(broker.Port()));
    }

    // The simulator takes a free TCP port, which StartServer reads into the configuration. A test
    // that wants other faults must therefore call this again before it starts the server, not
    // after.
    bool StartSim(const std::vector<std::string>& faults = {}) {
        std::vector<std::string> args{"--tcp", ip + ":0", "--udp-bind", ip, "--com", std::to_string(kPanelCom),
                                      "--line-rate", "0", "--log", dir.Path() + "/sim.log"};
        args.insert(args.end(), faults.begin(), faults.end());
        return sim.Start(args, portMap.Folder());
    }

    // The mode is set by chmod after writing, so it is exactly the one asked for, whatever the
    // umask.
    void WriteCredentials(const std::string& password, mode_t mode = 0600) {
        const std::string path = dir.Path() + "/mqtt.credentials";
        std::ofstream(path) << kMqttUser << "\n" << password << "\n";
        ::chmod(path.c_str(), mode);
    }

    // Starts the server reading hall back every second; true once the switcher is up on MQTT.
    bool StartServer(const std::string& password = kMqttPassword, mode_t mode = 0600, std::uint16_t port = 0,
                     const std::string& more = "") {
        WriteCredentials(password, mode);
        // A port of 0 stands for the broker's plain listener. The text in more is put inside the
        // mqtt object after its last field, so it has to begin with a comma. The result is that of
        // the server's start alone; Up then waits for what it publishes.
        const std::string config = R"({"switchers": [{"name": "hall", "tcp": ")" + ip + ":" +
                                   std::to_string(sim.TcpPort()) + R"("}], "readback_seconds": 1, "mqtt": )" +
                                   R"({"host": "127.0.0.1", "port": )" + std::to_string(port ? port : broker.Port()) +
                                   R"(, "credentials": "mqtt.credentials", "client_id": "mc-test")" + more + "}}";
        return server.Start(dir.Path(), config, portMap.Folder());
    }

    // Payloads heard before count as well, so this tells of a first start, not of a later
    // reconnect on the same watcher.
    bool Up() { return watcher.WaitFor(Topic("availability"), "online") && watcher.WaitFor(Topic("output/D"), Any); }

    // For topics where it matters that something was heard, not what; an empty payload passes too.
    static bool Any(const std::string&) { return true; }
    static std::string Topic(const std::string& rest) { return "matrix-server/hall/" + rest; }
    // The middle part joins the client_id and the switcher's name from the configuration in
    // StartServer, so the three change together.
    static std::string Discovery(const std::string& component, const std::string& object) {
        return "homeassistant/" + component + "/mc-test_hall/" + object + "/config";
    }

    // Compares the input's number alone, so a renamed input still matches; a payload that is not
    // JSON counts as 0, which is no input.
    bool OutputShows(const std::string& output, int input, int timeoutMs = 15'000) {
        return watcher.WaitFor(
            Topic("output/" + output), [input](const std::string& got) { return Json(got).value("input").toInt() == input; },
            timeoutMs);
    }

    // Whether the server's output holds `text` past its first `from` characters (waiting at
    // most `timeoutMs`).
    bool Logged(const std::string& text, int timeoutMs = 10'000, std::size_t from = 0) {
        // Waits by pumping the watcher instead of sleeping, which keeps its connection alive and
        // its payloads current while the log is awaited.
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);;) {
            if (server.Output().find(text, from) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            watcher.Pump(50);
        }
    }

    std::string SimLog() const { return FileText(dir.Path() + "/sim.log"); }

    // Members are destroyed from the last to the first: the server goes while broker, simulator
    // and port map still exist, and the folder they write in goes last.
    TempDir dir;
    ScopedPortMap portMap;
    const std::string ip = OwnLoopbackAddress();
    BrokerProcess broker;
    SimProcess sim;
    MqttWatcher watcher;
    ServerProcess server;
};

TEST_F(MqttServer, DiscoveryShowsOneDeviceWithItsOutputsPresetsAndLink) {
    // A button left by a server that told presets as buttons.
    const std::string ghost = Discovery("button", "preset_ghost");
    ASSERT_TRUE(watcher.Publish(ghost, R"({"name": "Preset ghost"})", true));
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    EXPECT_TRUE(watcher.WaitFor(ghost, "")) << server.Output();
    ASSERT_EQ(server.Put("/api/v1/switchers/hall/presets/movie", R"({"routing": {"A": 2, "B": 2}})").status, 200);
    ASSERT_EQ(server.Put("/api/v1/switchers/hall/presets/late", R"({"routing": {"A": 1}})").status, 200);
    ASSERT_TRUE(watcher.WaitFor(Discovery("select", "preset"), [](const std::string& got) {
        return Json(got).value("options").toArray() == QJsonArray{"late", "movie"};
    }));

    std::set<QString> uniqueIds;
    std::set<QByteArray> devices;  // each as its JSON text
    auto entity = [&](const std::string& component, const std::string& object) {
        const QJsonObject config = Json(watcher.Last(Discovery(component, object)));
        EXPECT_FALSE(config.value("name").toString().isEmpty()) << object;
        uniqueIds.insert(config.value("unique_id").toString());
        devices.insert(QJsonDocument(config.value("device").toObject()).toJson(QJsonDocument::Compact));
        const QJsonArray availability = config.value("availability").toArray();
        EXPECT_EQ(availability[0].toObject().value("topic").toString(), "matrix-server/status") << object;
        EXPECT_EQ(config.value("origin").toObject().value("name").toString(), "matrix-server") << object;
        return config;
    };
    for (const char* output : {"a", "b", "c", "d"}) {
        SCOPED_TRACE(output);
        ASSERT_TRUE(watcher.WaitFor(Discovery("select", std::string("output_") + output), Any));
        const QJsonObject select = entity("select", std::string("output_") + output);
        const QString letter = QString(output).toUpper();
        EXPECT_EQ(select.value("name").toString(), "Output " + letter);
        EXPECT_EQ(select.value("command_topic").toString(), QString::fromStdString(Topic("output/")) + letter + "/set");
        EXPECT_EQ(select.value("state_topic").toString(), QString::fromStdString(Topic("output/")) + letter);
        EXPECT_EQ(select.value("options").toArray(), (QJsonArray{"Input 1", "Input 2", "Input 3", "Input 4"}));
        EXPECT_EQ(select.value("value_template").toString(), "{{ value_json.name }}");
    }
    const QJsonObject presets = entity("select", "preset");
    EXPECT_EQ(presets.value("command_topic").toString(), QString::fromStdString(Topic("recall")));
    EXPECT_EQ(presets.value("state_topic").toString(), QString::fromStdString(Topic("active_preset")));
    const QJsonObject link = entity("binary_sensor", "link");
    EXPECT_EQ(link.value("state_topic").toString(), QString::fromStdString(Topic("link")));
    EXPECT_EQ(link.value("device_class").toString(), "connectivity");

    EXPECT_EQ(uniqueIds.size(), 6u);
    ASSERT_EQ(devices.size(), 1u) << "one device for the switcher";
    const QJsonObject device = QJsonDocument::fromJson(*devices.begin()).object();
    EXPECT_EQ(device.value("identifiers").toArray(), QJsonArray{"mc-test_hall"});
    EXPECT_EQ(device.value("name").toString(), "hall");
    EXPECT_EQ(device.value("model").toString(), "HDMI MATRIX 4x4");
    EXPECT_EQ(device.value("sw_version").toString(), "1.2");

    EXPECT_EQ(watcher.Last("matrix-server/status"), "online");
    EXPECT_EQ(watcher.Last(Topic("link")), "up");
    EXPECT_EQ(Json(watcher.Last(Topic("device"))).value("type").toString(), "HDMI MATRIX");
    EXPECT_EQ(watcher.Last(Topic("edid/1")), "1080p,Stereo Audio 2.0");
    EXPECT_EQ(Json(watcher.Last(Topic("output/C"))), (QJsonObject{{"input", 3}, {"name", "Input 3"}}));

    // Only the ghost was taken away, nothing the server serves.
    const std::string log = server.Output();
    EXPECT_EQ(log.find("no longer served"), log.rfind("no longer served")) << log;
    EXPECT_NE(log.find(ghost + ": no longer served"), std::string::npos) << log;

    // Stopped, the server says so.
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(watcher.WaitFor("matrix-server/status", "offline", 5000));
}

// SIGKILL leaves the server no chance to publish anything, so the offline status can come only
// from the will that the broker holds for it.
TEST_F(MqttServer, AServerLostUnawaresShowsOfflineByItsLastWill) {
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    ASSERT_EQ(watcher.Last("matrix-server/status"), "online");
    const pid_t pid = server.Pid();
    // Checked before the kill, because 0 or a negative number would signal a whole group of
    // processes.
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(watcher.WaitFor("matrix-server/status", "offline", 5000));
}

TEST_F(MqttServer, CommandsRouteByNumberOrNameAndRecallPresetsAndTheStateFollows) {
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();

    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), "3"));
    EXPECT_TRUE(OutputShows("A", 3));
    EXPECT_NE(SimLog().find("switch input 3 to output A"), std::string::npos);

    // A name given through the API becomes the select's option and is taken as a payload.
    ASSERT_EQ(server.Put("/api/v1/switchers/hall/names", R"({"inputs": {"2": "Laptop"}, "outputs": {"D": "Projector"}})")
                  .status,
              200);
    EXPECT_TRUE(watcher.WaitFor(Discovery("select", "output_d"), [](const std::string& got) {
        const QJsonObject config = Json(got);
        return config.value("name") == "Projector" && config.value("options").toArray()[1] == "Laptop";
    }));
    ASSERT_TRUE(watcher.Publish(Topic("output/D/set"), "laptop"));
    EXPECT_TRUE(watcher.WaitFor(Topic("output/D"), R"({"input":2,"name":"Laptop"})"));

    ASSERT_EQ(server.Put("/api/v1/switchers/hall/presets/show", R"({"routing": {"B": 4, "C": 1}})").status, 200);
    ASSERT_TRUE(watcher.WaitFor(Discovery("select", "preset"), Any));
    ASSERT_TRUE(watcher.Publish(Topic("recall"), "show"));
    EXPECT_TRUE(OutputShows("B", 4));
    EXPECT_TRUE(OutputShows("C", 1));
    EXPECT_TRUE(watcher.WaitFor(Topic("active_preset"), "show"));

    ASSERT_TRUE(watcher.Publish(Topic("beep/set"), "off"));
    EXPECT_TRUE(watcher.WaitFor(Topic("beep"), "off"));

    // The last preset deleted takes the presets' select away.
    ASSERT_EQ(Http(server.Host(), server.Port(), "DELETE", "/api/v1/switchers/hall/presets/show").status, 200);
    EXPECT_TRUE(watcher.WaitFor(Discovery("select", "preset"), ""));
}

TEST_F(MqttServer, CommandsBeyondTheSessionsQueueWaitTheirTurnAndAllRunInOrder) {
    ASSERT_TRUE(StartSim({"--reply-latency-ms", "20"})) << sim.Output();  // the commands come faster than that
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    // The log up to here is cut off below, so the comparison sees the switches of this test alone.
    const std::string before = SimLog();
    // Three times what a session holds, so with replies 20 ms late most commands have to wait
    // outside the session's queue.
    constexpr int kCommands = 3 * kSessionQueue;
    // The inputs go 1, 2, 3, 1 and so on up to 3: neighbours differ, so a command lost, merged or
    // overtaken changes the sequence.
    for (int i = 0; i < kCommands; ++i) ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), std::to_string(i % 3 + 1)));
    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), "4"));  // the last, and the only one to 4
    // No earlier command asks for input 4, so this state shows that the last one has run and the
    // log is ready to be read.
    EXPECT_TRUE(OutputShows("A", 4, 30'000)) << server.Output();
    std::string expected, ran;
    for (int i = 0; i < kCommands; ++i) expected += std::to_string(i % 3 + 1);
    expected += "4";
    const std::string switches = SimLog().substr(before.size());
    // The searched text is 13 characters long, so the character 13 past its start is the input's
    // digit.
    for (std::size_t at = switches.find("switch input "); at != std::string::npos; at = switches.find("switch input ", at + 1))
        ran += switches[at + 13];
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(server.Output().find("refused"), std::string::npos) << server.Output();
}

TEST_F(MqttServer, AFrontPanelChangeAppearsAfterTheNextReadBack) {
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    // Establishes the input before the change, so that the 4 awaited below is a new state.
    ASSERT_TRUE(OutputShows("C", 3));
    const Peer panel = Peer::Serial(sim.ComDevice());
    ASSERT_TRUE(panel.Open());
    panel.Write(BuildFrame({0x02, 0x03}, {.p1 = 4, .p3 = 3}));  // input 4 to output C, not by the server
    // The reply shows that the simulator has handled the frame before the wait for the server
    // begins.
    ASSERT_TRUE(panel.ReadFrame());
    // With a read-back each second, five seconds leave room for several.
    EXPECT_TRUE(OutputShows("C", 4, 5000)) << watcher.Last(Topic("output/C"));
}

TEST_F(MqttServer, MalformedCommandsAreRefusedInTheLogAndSwitchNothing) {
    // A command left retained on the broker would run again at every connect: it is not.
    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), "2", true));
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    const std::string before = SimLog();
    EXPECT_TRUE(Logged("output/A/set: refused: a retained command is not taken")) << server.Output();
    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), std::string(), true));  // cleared
    // Published retained while the server is subscribed: the broker keeps the flag for it.
    const std::size_t retainedFrom = server.Output().size();
    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), "3", true));
    EXPECT_TRUE(Logged("output/A/set: refused: a retained command is not taken", 5000, retainedFrom))
        << server.Output();
    ASSERT_TRUE(watcher.Publish(Topic("output/A/set"), std::string(), true));
    const struct {
        std::string topic;
        std::string payload;
        const char* refusal;
    } cases[] = {
        {Topic("output/A/set"), "0", "\"0\" is no input"},
        {Topic("output/A/set"), "5", "\"5\" is no input"},
        {Topic("output/A/set"), "2.0", "\"2.0\" is no input"},
        {Topic("output/A/set"), "Input 9", "\"Input 9\" is no input"},
        {Topic("output/A/set"), "", "the payload is empty"},
        {Topic("output/A/set"), "\xff\xfe", "the payload is not UTF-8 text"},
        {Topic("output/A/set"), std::string(300, '2'), "longer than 128 bytes"},
        {Topic("output/E/set"), "2", "there is no output \"E\""},
        {Topic("recall"), "nothing", "there is no preset \"nothing\""},
        {Topic("beep/set"), "loud", "\"loud\" is neither \"on\" nor \"off\""},
        {"matrix-server/nowhere/output/A/set", "2", "there is no switcher \"nowhere\""},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.refusal);
        const std::size_t from = server.Output().size();
        ASSERT_TRUE(watcher.Publish(bad.topic, bad.payload));
        EXPECT_TRUE(Logged(bad.refusal, 5000, from)) << server.Output();
    }
    ASSERT_TRUE(watcher.Publish(Topic("output/B/set"), "4"));  // the queue still runs, after all of them
    EXPECT_TRUE(OutputShows("B", 4));
    const std::string switches = SimLog().substr(before.size());
    EXPECT_EQ(switches.find("to output A"), std::string::npos) << switches;
    EXPECT_EQ(Json(watcher.Last(Topic("output/A"))).value("input").toInt(), 1);
}

TEST_F(MqttServer, TheBrokerRestartedGetsTheStateAgainAndKeepsTheCommandsSentMeanwhile) {
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Up()) << server.Output();

    // A broker that lost its store: only the server's publishing again brings the state back.
    broker.Stop();
    // Removed after the stop, since the broker writes its store on ending and would put it back.
    std::filesystem::remove(dir.Path() + "/mosquitto.db");
    ASSERT_TRUE(broker.Start(dir.Path())) << broker.Log();
    // A new watcher, as the old one lost its connection with the broker and still holds the
    // payloads from before the restart.
    MqttWatcher fresh;
    ASSERT_TRUE(fresh.Connect(broker.Port()));
    // Allows for the time the server takes to notice the loss and connect again.
    EXPECT_TRUE(fresh.WaitFor("matrix-server/status", "online", 10'000)) << server.Output();
    EXPECT_TRUE(fresh.WaitFor(Topic("output/D"), R"({"input":4,"name":"Input 4"})"));
    EXPECT_TRUE(fresh.WaitFor(Discovery("select", "output_a"), Any));
    EXPECT_TRUE(Logged("connected to 127.0.0.1:" + std::to_string(broker.Port()), 1000));

    // A broker that kept its store keeps the server's session: a command given while the
    // server is not back yet reaches it once it is.
    broker.Stop();
    ASSERT_TRUE(broker.Start(dir.Path())) << broker.Log();
    MqttWatcher early;
    ASSERT_TRUE(early.Connect(broker.Port()));
    // Sent at QoS 1, which the broker queues for a known session whose client is away. If the
    // server is back already it gets the command directly, and the checks below hold either way.
    ASSERT_TRUE(early.Publish(Topic("output/A/set"), "2"));
    EXPECT_TRUE(early.WaitFor(Topic("output/A"), R"({"input":2,"name":"Input 2"})")) << server.Output();
    EXPECT_NE(SimLog().find("switch input 2 to output A"), std::string::npos);
}

TEST_F(MqttServer, SpeaksTlsWhenAskedCheckingTheBrokerAgainstTheGivenAuthority) {
    // SetUp has already started the broker without TLS; the new listener comes with the restart on
    // the next line.
    ASSERT_TRUE(broker.EnableTls(dir.Path())) << "openssl could not make the broker's certificate";
    ASSERT_TRUE(broker.Start(dir.Path())) << broker.Log();
    // The restart cut the watcher off. It returns on the plain port, so only the server uses TLS
    // here.
    ASSERT_TRUE(watcher.Connect(broker.Port()));
    // The certificate is signed by itself, so the same file serves as the authority to check it
    // against.
    ASSERT_TRUE(StartServer(kMqttPassword, 0600, broker.TlsPort(), R"(, "tls": {"ca_file": "broker-cert.pem"})"))
        << server.Output();
    ASSERT_TRUE(Up()) << server.Output();
    ASSERT_TRUE(watcher.Publish(Topic("output/B/set"), "1"));
    EXPECT_TRUE(OutputShows("B", 1));
    // The log names the port, which shows that the server went through the TLS listener and not
    // the plain one.
    EXPECT_TRUE(Logged("connected to 127.0.0.1:" + std::to_string(broker.TlsPort()), 1000)) << server.Output();
}

TEST_F(MqttServer, AWrongPasswordIsRefusedAndSaidSoWithoutThePassword) {
    ASSERT_TRUE(StartServer("not-the-word")) << server.Output();
    EXPECT_TRUE(Logged("the broker refused the connection")) << server.Output();
    // Gives a status message time to arrive, so that its absence below means something.
    watcher.Pump(500);
    EXPECT_EQ(watcher.Last("matrix-server/status"), "");
    EXPECT_EQ(server.Get("/api/v1/switchers").status, 200) << "the API goes on without the broker";
    EXPECT_EQ(server.Output().find("not-the-word"), std::string::npos);
}

TEST_F(MqttServer, CredentialsOthersMayReadAreRefusedAtStart) {
    // Mode 0644 lets group and others read the password, so the start has to fail.
    EXPECT_FALSE(StartServer(kMqttPassword, 0644));
    // The server has ended by itself; Stop hands over its exit status, 2 for the refused start.
    EXPECT_EQ(server.Stop(), 2);
    const std::string output = server.Output();
    EXPECT_NE(output.find("mode 0644"), std::string::npos) << output;
    EXPECT_NE(output.find("chmod 600"), std::string::npos) << output;
    EXPECT_EQ(output.find(kMqttPassword), std::string::npos) << output;
}

// The name server of a namespace of the test's own, on its 127.0.0.1:53: it keeps the
// queries it gets until told to answer, then names 127.0.0.1 for every name.
class HeldNameServer {
public:
    HeldNameServer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(53);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 53 needs the privileges held inside the namespace; when it cannot be had, fd_ goes
        // back to -1 and Open says so.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeldNameServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open() const { return fd_ >= 0; }

    // Takes in the queries that come within `timeoutMs`, answering them once answering;
    // whether one came.
    bool Serve(int timeoutMs) {
        // Nothing here runs on a thread, so queries are taken in only while a caller is in this
        // method; a timeout and a failed poll both return false.
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) != 1) return false;
        Query query;
        socklen_t size = sizeof query.from;
        const ssize_t n = ::recvfrom(fd_, query.bytes, sizeof query.bytes, 0,
                                     reinterpret_cast<sockaddr*>(&query.from), &size);
        // A DNS header is 12 bytes, so anything shorter holds no question and is dropped.
        if (n < 12) return false;
        query.length = static_cast<std::size_t>(n);
        // Kept with its sender's address, so the answer can be sent much later.
        held_.push_back(query);
        if (answering_) AnswerHeld();
        return true;
    }
    // Answers what was held so far; queries that come afterwards still need calls of Serve.
    void StartAnswering() {
        answering_ = true;
        AnswerHeld();
    }

private:
    struct Query {
        // The classic size limit of a DNS message over UDP.
        unsigned char bytes[512];
        std::size_t length = 0;
        sockaddr_in from{};
    };

    // An address query gets 127.0.0.1, any other (IPv6) no record.
    void AnswerHeld() {
        for (const Query& query : held_) {
            std::size_t end = 12;  // the question: its name's labels, a zero, type and class
            while (end < query.length && query.bytes[end] != 0) end += query.bytes[end] + 1u;
            end += 5;
            // A question cut short gets no answer instead of a read past its end.
            if (end > query.length) continue;
            // Header and question are copied, so the id by which the resolver knows its query
            // comes back unchanged; anything after the question is left out.
            std::vector<unsigned char> answer(query.bytes, query.bytes + end);
            // The type is the two bytes before the class; 1 asks for an IPv4 address.
            const bool address = answer[end - 4] == 0 && answer[end - 3] == 1;
            answer[2] = 0x81;  // a response, recursion as asked
            answer[3] = 0x80;  // recursion available, no error
            // One answer or none. None without an error says that the name exists but has no such
            // record, so the resolver goes on with the IPv4 address.
            answer[6] = 0, answer[7] = address ? 1 : 0;
            // The counts of the two remaining sections become 0, as what followed the question was
            // not copied.
            for (std::size_t i = 8; i < 12; ++i) answer[i] = 0;
            if (address)
                answer.insert(answer.end(),
                              {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1});
            ::sendto(fd_, answer.data(), answer.size(), 0,
                     reinterpret_cast<const sockaddr*>(&query.from), sizeof query.from);
        }
        // Emptied so that the next call does not answer the same queries again.
        held_.clear();
    }

    int fd_ = -1;
    bool answering_ = false;
    std::vector<Query> held_;
};

// Inside the namespace only, with its own /etc/resolv.conf naming the held name server: the
// server's API while the broker's name is being resolved, its exit status when stopped then,
// and whether the bridge connected once the name was given.
std::string BrokerByNameWhileTheNameServerHoldsTheAnswer() {
    TempDir dir;
    const std::string resolver = dir.Path() + "/resolv.conf";
    // One attempt of 30 seconds outlasts the waits below, so a held lookup stays open instead of
    // failing or being repeated.
    std::ofstream(resolver) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    // The order matters: a mount namespace of its own, then private mounts, so that the last step,
    // laying the file over /etc/resolv.conf, does not reach the host. Failures of this setting
    // begin with "!", those of the server do not.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(resolver.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return "!cannot give the namespace a resolver of its own";
    HeldNameServer names;
    if (!names.Open()) return "!cannot listen on 127.0.0.1:53 in the namespace";
    BrokerProcess broker;
    if (!broker.Start(dir.Path())) return "!the broker did not start: " + broker.Log();
    ScopedPortMap portMap;
    const std::string credentials = dir.Path() + "/mqtt.credentials";
    std::ofstream(credentials) << kMqttUser << "\n" << kMqttPassword << "\n";
    ::chmod(credentials.c_str(), 0600);
    // The switcher's address need not answer; the test is about the broker's name and the API.
    const std::string config =
        R"({"switchers": [{"name": "hall", "tcp": "127.0.0.1:1"}], "mqtt": {"host": "broker.test", "port": )" +
        std::to_string(broker.Port()) + R"(, "credentials": "mqtt.credentials"}})";
    ServerProcess server;
    std::string result;
    // The first server is stopped while its name is being resolved, the second one gets it.
    for (int run = 1; run <= 2; ++run) {
        if (!server.Start(dir.Path(), config, portMap.Folder())) return "the server did not listen: " + server.Output();
        if (!names.Serve(10'000)) return "no query for the broker's name";
        // The lookup is unanswered at this point, so a server that resolved names in its own loop
        // could not reply within these 5 seconds.
        result += std::to_string(Http(server.Host(), server.Port(), "GET", "/api/v1/switchers", "", {}, 5000).status);
        // Stopped in the middle of the lookup, the server must still end by itself, and its status
        // goes into the result.
        if (run == 1) result += " " + std::to_string(server.Stop()) + " ";
    }
    names.StartAnswering();
    const std::string connected = "mqtt: connected to broker.test:" + std::to_string(broker.Port());
    // Serve is also the waiting step: IPv4 and IPv6 are asked for in separate queries, and one may
    // still be on its way when answering starts.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         server.Output().find(connected) == std::string::npos && std::chrono::steady_clock::now() < deadline;)
        names.Serve(50);
    // On failure the server's output is joined to the result, so the test's comparison shows the
    // cause.
    return result + (server.Output().find(connected) != std::string::npos ? " connected" : " not connected: " + server.Output());
}

// A name server that takes its time holds neither the API nor the stream: the name is
// resolved beside the server's loop, and the bridge connects once it is known.
TEST(MqttServerName, TheBrokersNameIsResolvedWhileTheServerGoesOn) {
    if (const std::string missing = BrokerProcess::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    const PrivateLanResult result = RunInPrivateLan(BrokerByNameWhileTheNameServerHoldsTheAnswer);
    if (!result.ran) GTEST_SKIP() << result.output;
    // In order: the API's status in the first run, the exit status of the server stopped during
    // the lookup, the API's status in the second run, and the connection once the name was
    // answered.
    EXPECT_EQ(result.output, "200 0 200 connected");
}

}  // namespace
}  // namespace mc::test
