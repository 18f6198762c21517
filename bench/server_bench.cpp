// matrix-server against matrix-sim on loopback: a route through the HTTP API, click to
// answer, beside the same switch run bare by the command driver the server's sessions use
// (no HTTP, no thread between) and beside the bare 13-byte round trip of a switch frame;
// one change fanned out to 100 clients of the live stream; the route and the server's
// memory after 1,000,000 routes and after a day of read-backs beside a fresh server's; and
// the system calls a second of a server at rest with four switchers.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "ctl_commands.h"
#include "driver/real_session.h"
#include "link/command_frame.h"
#include "link/command_set.h"
#include "figures.h"
#include "support/file_text.h"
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
constexpr int kLongRoutes = 1'000'000;
constexpr std::size_t kWarmUpReadBacks = 200;
constexpr std::size_t kDayOfReadBacks = 24 * 3600 / 10;  // every 10 s, the default
constexpr int kRestSeconds = 10;
// The aims: a route through the API within twice the bare round trip, a server at rest
// making fewer than two system calls a second.
constexpr double kRouteAimRatio = 2;
constexpr double kRestAimCalls = 2;

// 1000000 as "1,000,000".
std::string Thousands(int number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Successive values of i step through all sixteen pairs: the output moves every time, the input
// after every fourth, so i = 5 gives output B and input 2. When an output comes round again within
// a run it gets another input than last time.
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

// A switch frame to matrix-sim and its 13-byte reply, nothing between.
bool BareRoundTrips(const std::string& ip, Figure& median) {
    const test::Peer sim = test::Peer::Tcp(8000, ip);
    if (!sim.Open()) return std::printf("server: no connection to matrix-sim\n"), false;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kRoutesPerRun; ++i) {
            const CommandFrame frame = BuildFrame(
                command::kSwitch, {.p1 = static_cast<std::uint8_t>(i / 4 % 4 + 1),
                                   .p3 = static_cast<std::uint8_t>(i % 4 + 1)});
            const double start = NowSeconds();
            sim.Write(frame);
            if (!sim.ReadFrame()) return std::printf("server: no bare reply\n"), false;
            times.push_back(1000.0 * (NowSeconds() - start));
        }
        median.runs.push_back(Percentile(times, 50));
    }
    return true;
}

// Routes on one kept connection; `routes` of them when given, else kRuns runs of
// kRoutesPerRun, each run's median a figure's run.
bool KeptRoutes(const test::ServerProcess& server, Figure& median, int routes = 0) {
    test::KeptConnection client(server.Host(), server.Port());
    const int runs = routes ? 1 : kRuns;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> times;
        const int count = routes ? routes : kRoutesPerRun;
        for (int i = 0; i < count; ++i) {
            const double start = NowSeconds();
            if (client.Request("POST", "/api/v1/switchers/hall/route", RouteBody(i)) != 200)
                return std::printf("server: route %d failed\n", i), false;
            if (!routes) times.push_back(1000.0 * (NowSeconds() - start));
        }
        if (!routes) median.runs.push_back(Percentile(times, 50));
    }
    return true;
}

// The server's route and memory now, beside what they were fresh.
bool Aged(const test::ServerProcess& server, const std::string& after, const Figure& freshRoute,
          long freshKiB) {
    Figure route{"route, kept connection, after " + after, "ms", {}, Percentile(freshRoute.runs, 50),
                 "fresh server"};
    if (!KeptRoutes(server, route)) return false;
    PrintFigure(route);
    Figure memory{"resident memory after " + after, "KiB", {static_cast<double>(test::ResidentKiB(server.Pid()))},
                  static_cast<double>(freshKiB), "fresh server"};
    PrintFigure(memory);
    return true;
}

// A server reading its switcher back every 50 ms: its route and memory after a day's
// read-backs (8,640, one every 10 s) beside what they were after the first 200.
bool DayOfReadBacks(const std::string& folder) {
    const std::string ip = "127.78.9.20";
    const std::string log = folder + "/day.log";
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip, "--log", log}, "", folder + "/day.out"))
        return std::printf("server: matrix-sim for the day did not start\n"), false;
    test::ServerProcess server;
    if (!server.Start(folder, R"({"switchers": [{"name": "hall", "tcp": ")" + ip + R"(:8000"}], "readback_seconds": 0.05})",
                      folder))
        return std::printf("server: matrix-server did not start: %s\n", server.Output().c_str()), false;
    auto waitFor = [&](std::size_t count) {
        for (int i = 0; i < 3600; ++i) {
            if (test::CountOf(test::FileText(log), "tx frame: A5 5B 02 01 04") >= count) return true;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return std::printf("server: fewer than %zu read-backs\n", count), false;
    };
    if (!waitFor(kWarmUpReadBacks)) return false;
    Figure fresh{"route, kept connection, reading back every 50 ms", "ms", {}, 0, ""};
    if (!KeptRoutes(server, fresh)) return false;
    const long freshKiB = test::ResidentKiB(server.Pid());
    return waitFor(kWarmUpReadBacks + kDayOfReadBacks) && Aged(server, "a day of read-backs", fresh, freshKiB);
}

// Four switchers read back once and then left alone: the server's system calls a second,
// counted by strace over kRestSeconds.
bool AtRest(const std::string& folder, Figure& figure) {
    std::vector<std::unique_ptr<test::SimProcess>> sims;
    std::string switchers;
    for (int i = 0; i < 4; ++i) {
        const std::string ip = "127.78.9." + std::to_string(10 + i);
        auto sim = std::make_unique<test::SimProcess>();
        if (!sim->StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip}, "", folder + "/rest" + std::to_string(i) + ".out"))
            return std::printf("server: matrix-sim %d did not start\n", i), false;
        sims.push_back(std::move(sim));
        switchers += std::string(i ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "tcp": ")" + ip + R"(:8000"})";
    }
    test::ServerProcess server;
    if (!server.Start(folder, R"({"switchers": [)" + switchers + R"(], "readback_seconds": 0})", folder))
        return std::printf("server: matrix-server did not start: %s\n", server.Output().c_str()), false;
    for (int i = 0; i < 4; ++i)
        if (!test::Idle(server.StateWhen("s" + std::to_string(i), test::Idle)))
            return std::printf("server: s%d not read back\n", i), false;
    for (int run = 0; run < 3; ++run) {
        const std::string counts = folder + "/strace.txt";
        const std::string command = "timeout -s INT " + std::to_string(kRestSeconds) + " strace -f -c -o " + counts +
                                    " -p " + std::to_string(server.Pid()) + " 2>/dev/null";
        [[maybe_unused]] const int ended = std::system(command.c_str());
        std::ifstream in(counts);
        double calls = -1;
        for (std::string line; std::getline(in, line);)
            if (line.find(" total") != std::string::npos) {
                std::istringstream fields(line);
                double percent = 0, seconds = 0, perCall = 0;
                fields >> percent >> seconds >> perCall >> calls;
            }
        if (calls < 0) return std::printf("server: strace counted nothing (is it installed, may it trace?)\n"), false;
        figure.runs.push_back(calls / kRestSeconds);
    }
    return true;
}

// Sends the routes one at a time, each after the answer to the one before, so a sample never
// includes waiting behind another request of this loop. Building the body falls inside the timed
// span.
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
    // Both presets must exist before the loop, which only recalls them by name. Alternating them
    // moves A, B and C on each recall, for example A from 1 to 2 and back, while D is on input 1
    // in both.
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
            // The sample is already stored here, so this wait does not count. A state without a
            // busy field also ends it, since a missing JSON value reads as false.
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
    // Both counters are changed only by socket signals, which arrive while this thread runs an
    // event loop, so they need no lock or atomic.
    int heard = 0;
    int connected = 0;
    for (int i = 0; i < kClients; ++i) {
        auto client = std::make_unique<QWebSocket>();
        QObject::connect(client.get(), &QWebSocket::connected, [&] { ++connected; });
        QObject::connect(client.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
            // This is a plain text match, so it depends on the server writing its JSON without
            // spaces after the colons.
            if (text.contains("\"type\":\"state\"") && text.contains("\"switcher\":\"hall\""))
                ++heard;
        });
        // open() only begins the handshake; it completes while runUntil below turns the event
        // loop.
        client->open(QUrl(QString::fromStdString(
            "ws://" + server.Host() + ":" + std::to_string(server.Port()) + "/api/v1/stream")));
        clients.push_back(std::move(client));
    }
    // Turns the event loop until done() holds or kWaitMs has passed. The zero-interval timer tests
    // the condition on each turn of the loop, and the last call of done() tells success from a
    // timeout. The single shot is tied to the local loop, so it cannot fire into a later wait.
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
            // Post blocks until its answer, so it runs on another thread while this one stays free
            // to receive the stream. The lambda refers to i, so the answer has to be collected
            // before the next pass.
            auto answer = std::async(std::launch::async, [&] {
                return server.Post("/api/v1/switchers/hall/route", RouteBody(i + 1));
            });
            // A route publishes twice (busy, the routing, idle): every client has the change
            // once each has heard the state events up to the routing.
            if (!runUntil([&] { return heard >= 2 * kClients; }))
                return std::printf("server: %d events heard\n", heard), false;
            times.push_back(1000.0 * (NowSeconds() - start));
            answer.get();
            // Takes in the third round, up to 300 events, before heard is reset; otherwise late
            // idle events would count towards the next change and shorten its time.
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

    Figure roundTrip{"13-byte round trip bare, median", "ms", {}, 0, ""};
    if (!BareRoundTrips(ip, roundTrip)) return 1;
    PrintFigure(roundTrip);
    Figure bareMedian{"switch bare (driver on the pages), median", "ms", {}, 0, ""};
    Figure bareP99{"switch bare (driver on the pages), p99", "ms", {}, 0, ""};
    if (!BareSwitches(ip, bareMedian, bareP99)) return 1;
    PrintFigure(bareMedian);
    PrintFigure(bareP99);

    test::ServerProcess server;
    // The fan-out's 100 clients come from this one address.
    const std::string config = R"({"switchers": [{"name": "hall", "tcp": ")" + ip +
                               R"(:8000"}], "readback_seconds": 0, "http": {"max_connections_per_client": 200}})";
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
    Figure kept{"route, kept connection, median", "ms", {}, Percentile(roundTrip.runs, 50),
                "13-byte round trip; aim ratio " + std::to_string(static_cast<int>(kRouteAimRatio))};
    if (!KeptRoutes(server, kept)) return 1;
    PrintFigure(kept);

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

    // Fresh: what the server holds once it has served all of the above.
    const long freshKiB = test::ResidentKiB(server.Pid());
    Figure unused{"", "", {}, 0, ""};
    if (!KeptRoutes(server, unused, kLongRoutes) ||
        !Aged(server, Thousands(kLongRoutes) + " routes", kept, freshKiB))
        return 1;
    server.Stop();
    if (!DayOfReadBacks(folder.Folder())) return 1;

    Figure rest{"system calls a second at rest, four switchers", "calls/s", {}, kRestAimCalls, "aim"};
    if (!AtRest(folder.Folder(), rest)) return 1;
    PrintFigure(rest);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main(int argc, char** argv) {
    return mc::bench::Run(argc, argv);
}
