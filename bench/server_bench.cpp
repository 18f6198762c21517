// matrix-server against matrix-sim on loopback: a route through the HTTP API, click to
// answer, beside the same switch run bare by the command driver the server's sessions use
// (no HTTP, no thread between); and one change fanned out to 100 clients of the live stream.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "ctl_commands.h"
#include "driver/real_session.h"
#include "figures.h"
#include "support/server_process.h"
#include "support/sim_process.h"

namespace mc::bench {
namespace {

constexpr int kRuns = 5;
constexpr int kRoutesPerRun = 200;
constexpr int kClients = 100;
constexpr int kChangesPerRun = 20;
constexpr int kRecallsPerRun = 10;
// The recall's own target beyond the device's exchanges.
constexpr double kRecallTargetMs = 100;
constexpr int kWaitMs = 5000;

std::string RouteBody(int i) {
    return R"({"output": ")" + std::string(1, static_cast<char>('A' + i % 4)) + R"(", "input": )" +
           std::to_string(i / 4 % 4 + 1) + "}";
}

// The bare switch: matrix-ctl's session on the pages, in this thread.
bool BareSwitches(const std::string& ip, Figure& median, Figure& p99) {
    driver::RealSession real(driver::NoticeWait::AsInWindow);
    driver::Driver& session = real.Pages();
    driver::LinkChoice link;
    link.kind = driver::LinkChoice::Kind::Tcp;
    link.host = ip;
    link.port = 8000;
    session.BeginCommand(0);
    if (!session.EnsureLink(link))
        return std::printf("server: bare link: %s\n", session.Failure().c_str()), false;
    const ctl::CommandRow* route = ctl::FindCommand({"route"});
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kRoutesPerRun; ++i) {
            ctl::CtlArgs args;
            args.words = {std::to_string(i / 4 % 4 + 1),
                          std::string(1, static_cast<char>('A' + i % 4))};
            ctl::CtlReport report;
            session.BeginCommand(0);
            const double start = NowSeconds();
            if (!route->run(session, args, report))
                return std::printf("server: bare switch failed\n"), false;
            times.push_back(1000.0 * (NowSeconds() - start));
        }
        median.runs.push_back(Percentile(times, 50));
        p99.runs.push_back(Percentile(times, 99));
    }
    return true;
}

bool ApiRoutes(const test::ServerProcess& server, Figure& median, Figure& p99) {
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kRoutesPerRun; ++i) {
            const double start = NowSeconds();
            if (server.Post("/api/v1/switchers/hall/route", RouteBody(i)).status != 200)
                return std::printf("server: route %d failed\n", i), false;
            times.push_back(1000.0 * (NowSeconds() - start));
        }
        median.runs.push_back(Percentile(times, 50));
        p99.runs.push_back(Percentile(times, 99));
    }
    return true;
}

// A preset of all four outputs recalled, request to answer (the switches acknowledged; the
// read-back that follows is waited out before the next recall).
bool Recalls(const test::ServerProcess& server, Figure& figure) {
    const std::string presets[] = {"one", "two"};
    if (server.Put("/api/v1/switchers/hall/presets/one",
                   R"({"routing": {"A": 1, "B": 1, "C": 1, "D": 1}})")
                .status != 200 ||
        server.Put("/api/v1/switchers/hall/presets/two",
                   R"({"routing": {"A": 2, "B": 3, "C": 4, "D": 1}})")
                .status != 200)
        return std::printf("server: presets not saved\n"), false;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kRecallsPerRun; ++i) {
            const double start = NowSeconds();
            if (server.Post("/api/v1/switchers/hall/presets/" + presets[i % 2] + "/recall")
                    .status != 200)
                return std::printf("server: recall %d failed\n", i), false;
            times.push_back(1000.0 * (NowSeconds() - start));
            server.StateWhen("hall",
                             [](const QJsonObject& s) { return !s.value("busy").toBool(); });
        }
        figure.runs.push_back(Percentile(times, 50));
    }
    return true;
}

// From the route's request to the moment the last of the clients has the state it brought.
bool FanOut(const test::ServerProcess& server, Figure& figure) {
    std::vector<std::unique_ptr<QWebSocket>> clients;
    int heard = 0;
    int connected = 0;
    for (int i = 0; i < kClients; ++i) {
        auto client = std::make_unique<QWebSocket>();
        QObject::connect(client.get(), &QWebSocket::connected, [&] { ++connected; });
        QObject::connect(client.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
            if (text.contains("\"type\":\"state\"") && text.contains("\"switcher\":\"hall\""))
                ++heard;
        });
        client->open(QUrl(QString::fromStdString(
            "ws://" + server.Host() + ":" + std::to_string(server.Port()) + "/api/v1/stream")));
        clients.push_back(std::move(client));
    }
    auto runUntil = [](const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done()) loop.quit();
        });
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        poll.start(0);
        loop.exec();
        return done();
    };
    if (!runUntil([&] { return connected == kClients; }))
        return std::printf("server: %d clients connected\n", connected), false;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kChangesPerRun; ++i) {
            heard = 0;
            const double start = NowSeconds();
            auto answer = std::async(std::launch::async, [&] {
                return server.Post("/api/v1/switchers/hall/route", RouteBody(i + 1));
            });
            // A route publishes twice (busy, the routing, idle): every client has the change
            // once each has heard the state events up to the routing.
            if (!runUntil([&] { return heard >= 2 * kClients; }))
                return std::printf("server: %d events heard\n", heard), false;
            times.push_back(1000.0 * (NowSeconds() - start));
            answer.get();
            runUntil([&] { return heard >= 3 * kClients; });
        }
        figure.runs.push_back(Percentile(times, 50));
    }
    return true;
}

int Run(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap folder;
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip}, "", folder.Folder() + "/sim.out"))
        return std::printf("server: matrix-sim did not start: %s\n", sim.Output().c_str()), 1;

    Figure bareMedian{"switch bare (driver on the pages), median", "ms", {}, 0, ""};
    Figure bareP99{"switch bare (driver on the pages), p99", "ms", {}, 0, ""};
    if (!BareSwitches(ip, bareMedian, bareP99)) return 1;
    PrintFigure(bareMedian);
    PrintFigure(bareP99);

    test::ServerProcess server;
    const std::string config =
        R"({"switchers": [{"name": "hall", "tcp": ")" + ip + R"(:8000"}], "readback_seconds": 0})";
    if (!server.Start(folder.Folder(), config, folder.Folder()))
        return std::printf("server: matrix-server did not start: %s\n", server.Output().c_str()), 1;
    if (!test::Idle(server.StateWhen("hall", test::Idle)))
        return std::printf("server: hall not read back\n"), 1;

    Figure apiMedian{
        "route through the API, median", "ms", {}, Percentile(bareMedian.runs, 50), "bare switch"};
    Figure apiP99{
        "route through the API, p99", "ms", {}, Percentile(bareP99.runs, 50), "bare switch p99"};
    if (!ApiRoutes(server, apiMedian, apiP99)) return 1;
    PrintFigure(apiMedian);
    PrintFigure(apiP99);

    Figure recall{"preset of four outputs recalled, median", "ms", {}, kRecallTargetMs, "target"};
    if (!Recalls(server, recall)) return 1;
    PrintFigure(recall);

    Figure fanOut{"route to 100 stream clients, median",
                  "ms",
                  {},
                  Percentile(apiMedian.runs, 50),
                  "route through the API"};
    if (!FanOut(server, fanOut)) return 1;
    PrintFigure(fanOut);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main(int argc, char** argv) {
    return mc::bench::Run(argc, argv);
}
