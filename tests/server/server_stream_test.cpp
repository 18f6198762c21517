// The live stream and the faults a venue sees: a switcher killed and started again, one that
// goes silent in the middle of a preset, and the token off loopback.

#include <signal.h>

#include <QJsonArray>
#include <chrono>
#include <future>
#include <regex>

#include "../net/private_lan.h"
#include "link/command_set.h"
#include "server_fixture.h"
#include "stream_client.h"

namespace mc::test {
namespace {

QUrl StreamUrl(const ServerProcess& server) {
    return QUrl(QString::fromStdString("ws://" + server.Host() + ":" +
                                       std::to_string(server.Port()) + "/api/v1/stream"));
}

bool RoutedAToTwo(const QJsonObject& state) {
    return state.value("routing").toObject().value("A").toInt() == 2;
}
bool RoutedCToOne(const QJsonObject& state) {
    return state.value("routing").toObject().value("C").toInt() == 1;
}

TEST_F(TwoSwitchers, TheStreamTellsEveryChangeAndAPresetsProgress) {
    ASSERT_TRUE(Idle(server.StateWhen("stage", Idle)));
    StreamClient stream(StreamUrl(server));
    const QJsonObject hello =
        stream.WaitFor([](const QJsonObject& e) { return e.value("type") == "hello"; });
    ASSERT_EQ(hello.value("switchers").toArray().size(), 2);
    // What a stream client says is not counted as a request: more than a request's 64 KiB in
    // all does not cut it off.
    for (int i = 0; i < 100; ++i) stream.Send(QString(1024, 'x'));

    ASSERT_EQ(server.Post("/api/v1/switchers/stage/route", R"({"output": "C", "input": 1})").status,
              200);
    EXPECT_FALSE(stream.WaitFor(StateOf("stage", RoutedCToOne)).isEmpty());

    ASSERT_EQ(server.Put("/api/v1/switchers/stage/presets/show", R"({"routing": {"A": 3, "B": 3}})")
                  .status,
              200);
    ASSERT_EQ(server.Post("/api/v1/switchers/stage/presets/show/recall").status, 200);
    for (int step = 1; step <= 2; ++step) {
        const QJsonObject progress = stream.WaitFor([step](const QJsonObject& e) {
            return e.value("type") == "salvo" && e.value("preset") == "show" &&
                   e.value("step").toInt() == step;
        });
        EXPECT_EQ(progress.value("ok").toBool(), true) << step;
        EXPECT_EQ(progress.value("of").toInt(), 2);
    }
    EXPECT_FALSE(
        stream
            .WaitFor(StateOf(
                "stage", [](const QJsonObject& s) { return s.value("active_preset") == "show"; }))
            .isEmpty());
}

TEST_F(TwoSwitchers, ASwitcherKilledAndStartedAgainIsSeenReadBackAndServedAgain) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    StreamClient stream(StreamUrl(server));
    ASSERT_FALSE(
        stream.WaitFor([](const QJsonObject& e) { return e.value("type") == "hello"; }).isEmpty());

    hall.Terminate();
    const QJsonObject down = stream.WaitFor(StateOf("hall", LinkDown), 5000);
    ASSERT_FALSE(down.isEmpty());
    EXPECT_FALSE(down.value("state").toObject().value("unreachable_since").toString().isEmpty());
    const HttpResult refused =
        server.Post("/api/v1/switchers/hall/route", R"({"output": "A", "input": 2})");
    EXPECT_EQ(refused.status, 503) << refused.body;

    ASSERT_TRUE(StartHall({"--routing", "4321"})) << hall.Output();
    // The backoff has not grown past a second or two: the link is back within 5 s.
    const QJsonObject up = stream.WaitFor(
        StateOf("hall",
                [](const QJsonObject& s) {
                    return LinkUp(s) && s.value("routing").toObject().value("A").toInt() == 4;
                }),
        5000);
    ASSERT_FALSE(up.isEmpty());
    EXPECT_FALSE(up.value("state").toObject().contains("unreachable_since"));
    EXPECT_EQ(server.Post("/api/v1/switchers/hall/route", R"({"output": "A", "input": 2})").status,
              200);
}

// The text of `log` once it holds `part` `count` times (at most `timeoutMs`).
std::string LogWhen(const std::string& log, const std::string& part, std::size_t count,
                    int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string text = FileText(log);
    while (CountOf(text, part) < count && std::chrono::steady_clock::now() < deadline) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
        text = FileText(log);
    }
    return text;
}

TEST_F(TwoSwitchers, AChangeMadeAtTheSwitcherItselfShowsThroughThePeriodicReadBack) {
    server.Stop();
    ASSERT_TRUE(StartServer(1)) << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("stage", Idle)));
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    StreamClient stream(StreamUrl(server));
    // The serial switcher's own TCP port stands for its front panel: input 2 to output A.
    const Peer panel = Peer::Tcp(stage.TcpPort());
    panel.Write(BuildFrame(command::kSwitch, {.p1 = 2, .p3 = 1}));
    ASSERT_TRUE(panel.ReadFrame().has_value());
    EXPECT_FALSE(stream.WaitFor(StateOf("stage", RoutedAToTwo), 5000).isEmpty());

    // The TCP switcher is read back over the connection already open, as for an operator
    // who stays on the Matrix page: two read-backs more and not one connection more.
    const std::string hallLog = dir.Path() + "/hall.log";
    const std::string lastQuery = "tx frame: A5 5B 02 01 04";
    const std::string before = FileText(hallLog);
    const std::string after = LogWhen(hallLog, lastQuery, CountOf(before, lastQuery) + 2, 5000);
    EXPECT_EQ(CountOf(after, lastQuery), CountOf(before, lastQuery) + 2);
    EXPECT_EQ(CountOf(after, "connection from"), CountOf(before, "connection from")) << after;
    // Each read-back is a reply: the time the switcher was last seen moves with them, though
    // the routing stays.
    const QString seen = server.Get("/api/v1/switchers/hall").json.value("last_seen").toString();
    const QJsonObject later = stream.WaitFor([&seen](const QJsonObject& event) {
        return event.value("switcher") == "hall" &&
               event.value("state").toObject().value("last_seen").toString() > seen;
    });
    EXPECT_FALSE(later.isEmpty()) << seen.toStdString();
}

// The frames the server sends a switcher it has just connected and read back.
std::size_t FramesReceived(const std::string& log) {
    return CountOf(FileText(log), "rx frame");
}

TEST_F(TwoSwitchers, ASwitcherSilentInThePresetsMiddleNamesTheOutputAndTheQueueGoesOn) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    server.Stop();
    const std::size_t readBack = FramesReceived(dir.Path() + "/hall.log");
    ASSERT_GT(readBack, 0u);
    // Silent once the read-back after the connect and two switches are through.
    ASSERT_TRUE(StartHall({"--silent-after-frames", std::to_string(readBack + 2)}))
        << hall.Output();
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    ASSERT_EQ(server
                  .Put("/api/v1/switchers/hall/presets/all",
                       R"({"routing": {"A": 4, "B": 4, "C": 4, "D": 4}})")
                  .status,
              200);
    StreamClient stream(StreamUrl(server));
    // Heard by the server before the recall starts, or its first steps may come before the
    // client is one of the stream's.
    ASSERT_FALSE(
        stream.WaitFor([](const QJsonObject& e) { return e.value("type") == "hello"; }).isEmpty());

    auto recall = std::async(std::launch::async, [&] {
        return server.Post("/api/v1/switchers/hall/presets/all/recall");
    });
    ASSERT_FALSE(stream.WaitFor([](const QJsonObject& e) { return e.value("step").toInt() == 2; })
                     .isEmpty());
    auto next = std::async(std::launch::async, [&] {
        return server.Post("/api/v1/switchers/hall/beep", R"({"on": false})");
    });
    // It waits behind the recall, and the state says so.
    EXPECT_EQ(
        server
            .StateWhen("hall", [](const QJsonObject& s) { return s.value("queued").toInt() == 1; })
            .value("queued")
            .toInt(),
        1);

    const HttpResult failed = recall.get();
    EXPECT_EQ(failed.status, 504) << failed.body;
    EXPECT_EQ(failed.json.value("failed_output").toString(), "C");
    EXPECT_EQ(failed.json.value("error").toString(),
              "output C: Time out! (the switch of input 4 to output C)");
    EXPECT_EQ(failed.json.value("done").toArray().size(), 2);
    const QJsonObject step =
        stream.WaitFor([](const QJsonObject& e) { return e.value("step").toInt() == 3; });
    EXPECT_EQ(step.value("ok").toBool(true), false);
    // The command queued behind it runs and ends in its own time-out.
    EXPECT_EQ(next.get().status, 504);
}

// A switcher that takes the connection and answers nothing is "silent", not up.
TEST_F(TwoSwitchers, ASwitcherThatAnswersNothingIsSilentNotUp) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    server.Stop();
    hall.Terminate();
    ASSERT_TRUE(StartHall({"--silent-after-frames", "0"})) << hall.Output();
    ASSERT_TRUE(StartServer()) << server.Output();
    const QJsonObject silent =
        server.StateWhen("hall", [](const QJsonObject& s) { return s.value("link") == "silent"; });
    EXPECT_EQ(silent.value("link").toString(), "silent") << QJsonDocument(silent).toJson().constData();
    EXPECT_FALSE(silent.contains("last_seen"));
}

// A client that says how long it waits has its answer by then, whether its command is
// queued or running; the queue goes on behind it.
TEST_F(TwoSwitchers, AClientThatSaysHowLongItWaitsIsAnsweredByThen) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    server.Stop();
    ASSERT_TRUE(StartHall({"--silent-for", "02:03"})) << hall.Output();  // switches are lost
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    const std::string path = "/api/v1/switchers/hall/route";
    auto first = std::async(std::launch::async, [&] {
        return Http(server.Host(), server.Port(), "POST", path, R"({"output": "A", "input": 2})", {"Prefer: wait=1"});
    });
    ASSERT_TRUE(server.StateWhen("hall", [](const QJsonObject& s) { return s.value("busy").toBool(); })
                    .value("busy")
                    .toBool());
    auto queued = std::async(std::launch::async, [&] {
        return Http(server.Host(), server.Port(), "POST", path, R"({"output": "B", "input": 3})",
                    {"Prefer: respond-async, wait=1"});
    });
    for (auto* answer : {&first, &queued}) {
        const HttpResult result = answer->get();
        EXPECT_EQ(result.status, 504) << result.body;
        EXPECT_EQ(result.json.value("error").toString(), "no outcome within 1 s (Prefer: wait=1)");
        EXPECT_EQ(result.json.value("outcome").toString(), "timed-out");
    }
    const HttpResult beep = server.Post("/api/v1/switchers/hall/beep", R"({"on": false})");
    EXPECT_EQ(beep.status, 200) << beep.body;
}

// A stop signal while a salvo waits on a silent switcher and two requests wait behind it:
// all three are answered 503 at once, and the server ends without sitting out the switch's
// time-out (its own bound guards against a hang only).
TEST_F(TwoSwitchers, AStopAnswersTheCommandInFlightAndTheQueuedOnesAndEnds) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    server.Stop();
    const std::size_t readBack = FramesReceived(dir.Path() + "/hall.log");
    ASSERT_TRUE(StartHall({"--silent-after-frames", std::to_string(readBack)})) << hall.Output();
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));

    auto salvo = std::async(std::launch::async, [&] {
        return server.Post("/api/v1/switchers/hall/salvo", R"({"routing": {"A": 2, "B": 3}})");
    });
    ASSERT_TRUE(server.StateWhen("hall", [](const QJsonObject& s) { return s.value("busy").toBool(); })
                    .value("busy")
                    .toBool());
    auto route = std::async(std::launch::async, [&] {
        return server.Post("/api/v1/switchers/hall/route", R"({"output": "C", "input": 1})");
    });
    auto beep = std::async(std::launch::async, [&] {
        return server.Post("/api/v1/switchers/hall/beep", R"({"on": true})");
    });
    ASSERT_EQ(server
                  .StateWhen("hall", [](const QJsonObject& s) { return s.value("queued").toInt() == 2; })
                  .value("queued")
                  .toInt(),
              2);
    EXPECT_EQ(server.Stop(), 0);
    for (auto* answer : {&salvo, &route, &beep}) {
        const HttpResult result = answer->get();
        EXPECT_EQ(result.status, 503) << result.body;
        EXPECT_EQ(result.json.value("error").toString(), "server is stopping");
        EXPECT_EQ(result.json.value("outcome").toString(), "stopped");
    }
}

// Inside the namespace only: the server listens on the LAN's own address. The statuses of
// a request without the token (the API, the page, a script), with it (the header in either
// case, the page's way in), with the session's cookie (the page, its script, the API), with
// the token in another URL or a wrong cookie; the cookie's attributes; the token file's mode
// and length; whether the server printed the token.
std::string TokenOffLoopbackInThePrivateLan() {
    TempDir dir;
    ScopedPortMap portMap;
    SimProcess sim;
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "127.0.0.1"}, portMap.Folder()))
        return "!matrix-sim did not start: " + sim.Output();
    ServerProcess server;
    const std::string config = R"({"switchers": [{"name": "hall", "tcp": "127.0.0.1:)" +
                               std::to_string(sim.TcpPort()) + R"("}]})";
    if (!server.Start(dir.Path(), config, portMap.Folder(), "10.77.0.1:0"))
        return "!" + server.Output();
    const std::string file = dir.Path() + "/config/matrix-server/token";
    const std::string contents = FileText(file);
    const std::string token = contents.substr(0, contents.find('\n'));
    auto get = [&](const std::string& path, const std::vector<std::string>& headers = {}) {
        return Http(server.Host(), server.Port(), "GET", path, "", headers);
    };
    auto status = [&](const std::string& path, const std::vector<std::string>& headers = {}) {
        return std::to_string(get(path, headers).status) + " ";
    };
    std::string result = status("/api/v1/switchers") + status("/") + status("/app.js") +
                         status("/api/v1/switchers", {"Authorization: Bearer " + token}) +
                         status("/api/v1/switchers", {"authorization: bearer " + token}) + "| ";
    const HttpResult wayIn = get("/?token=" + token);
    std::smatch cookie;
    std::regex_search(wayIn.head, cookie, std::regex("Set-Cookie: (matrix_session=([0-9a-f]+))(;[^\r]*)"));
    const std::string session = cookie[1];
    result += std::to_string(wayIn.status) + cookie[3].str() + " | " +
              status("/", {"Cookie: other=1; " + session}) + status("/app.js", {"Cookie: " + session}) +
              status("/api/v1/switchers", {"Cookie: " + session}) + "| " +
              status("/api/v1/switchers?token=" + token) + status("/?token=x" + token.substr(1)) +
              status("/api/v1/switchers", {"Cookie: " + session.substr(0, session.size() - 1) + "x"}) +
              status("/api/v1/switchers", {"Authorization: Bearer x" + token.substr(1)});
    if (session.find(token) != std::string::npos) result += " the cookie holds the token";
    struct stat info {};
    ::stat(file.c_str(), &info);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%o", info.st_mode & 0777);
    result += std::string("mode ") + mode + " token " + std::to_string(token.size());
    server.Stop();
    if (server.Output().find(token) != std::string::npos) result += " printed";
    return result;
}

TEST(ServerAccess, OffLoopbackEveryRequestNeedsTheTokenOrTheSessionItOpened) {
    const PrivateLanResult result = RunInPrivateLan(TokenOffLoopbackInThePrivateLan);
    if (!result.ran) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.output,
              "401 401 401 200 200 | 200; Path=/; HttpOnly; SameSite=Strict | 200 200 200 | "
              "401 401 401 401 mode 600 token 64");
}

}  // namespace
}  // namespace mc::test

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
