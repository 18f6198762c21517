#include "server_main.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "access.h"
#include "cli/command_line.h"
#include "api_server.h"
#include "mqtt_bridge.h"
#include "preset_store.h"
#include "publisher.h"
#include "server_config.h"
#include "switcher_board.h"

namespace mc::server {

namespace {

cli::ProgramHelp Help() {
    return {"matrix-server",
            {"--config FILE [--listen HOST:PORT]"},
            "Every switcher of a venue from a browser, a Stream Deck or a script: one session a switcher "
            "(the control program's own pages, without a window), an HTTP JSON API under /api/v1, a live "
            "stream of every change (a WebSocket at /api/v1/stream) and a web page at /.",
            {{"Options",
              {{"--config FILE", "the switchers (below); the systemd user unit reads "
                                 "~/.config/matrix-server/server.json"},
               {"--listen HOST:PORT", "where to listen, 127.0.0.1:8080 unless given (port 0: any free one); "
                                      "off loopback every request needs the token that the first such start "
                                      "makes in ~/.config/matrix-server/token (mode 0600): \"Authorization: "
                                      "Bearer TOKEN\", or a browser opens http://HOST:PORT/?token=TOKEN once "
                                      "for a session"}},
              ""},
             {"Configuration", {},
              "{\"switchers\": [{\"name\": \"hall\", \"tcp\": \"127.0.0.1:8000\"},\n"
              "               {\"name\": \"stage\", \"port\": \"COM3\"}],\n"
              " \"readback_seconds\": 10,\n"
              " \"http\": {\"header_timeout_seconds\": 10, \"idle_timeout_seconds\": 60,\n"
              "          \"max_connections\": 4096, \"max_connections_per_client\": 256,\n"
              "          \"cors_origins\": [\"http://dashboard.lan:8123\"]}}\n"
              "A name is 1 ... 32 of a-z, 0-9, _ and -. COM ports are resolved by the port map as "
              "matrix-control resolves them. The routing is read back every readback_seconds (0: only after "
              "each connect); a lost link is connected again after 1 s, 2 s, 4 s ... 30 s. \"http\" bounds "
              "the connections (past a cap: 503) and lists the origins of other sites' pages that may call "
              "the API (none unless given); the numbers shown are the defaults."},
             {"Files", {},
              "Names and presets are kept in $XDG_CONFIG_HOME/matrix-server/presets.json (else "
              "~/.config/matrix-server/presets.json), the token beside it."},
             {"Exit status",
              {{"0", "stopped by SIGTERM or SIGINT"},
               {"1", "a file cannot be read, the address cannot be listened on, or the broker refused"},
               {"2", "a wrong command line or configuration"}},
              ""}}};
}

// After a stop signal: time for the last answers to be written out.
constexpr int kAnswersLeaveMs = 200;

// An empty config means that --config was not given. The default host is loopback, which needs no
// token.
struct ServerArgs {
    QString config;
    QString host = "127.0.0.1";
    quint16 port = 8080;
};

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:0" (port 0: any free one).
bool ParseListen(const QString& text, ServerArgs& args) {
    // The last colon parts host from port, since an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080". An index of 0 or less means an empty host or no colon
    // at all.
    const qsizetype colon = text.lastIndexOf(':');
    if (colon <= 0) return false;
    QString host = text.left(colon);
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(':'))
        return false;
    // Without brackets "::1:8080" is ambiguous and has been refused above. setAddress() takes
    // literal addresses only and looks up no names, so "localhost:8080" fails. `args` is changed
    // only after every check has passed.
    bool number = false;
    const uint port = text.mid(colon + 1).toUInt(&number);
    QHostAddress address;
    if (!number || port > 65535 || !address.setAddress(host)) return false;
    args.host = host;
    args.port = static_cast<quint16>(port);
    return true;
}

int Usage(const QString& problem) {
    std::fputs(cli::UsageText("matrix-server", problem.toLocal8Bit().toStdString()).c_str(), stderr);
    return cli::kExitUsage;
}

QString StateFolder() {
    // An empty XDG_CONFIG_HOME counts as unset. The token and the presets both go into the folder
    // returned here.
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QString base =
        xdg.isEmpty() ? QDir::homePath() + "/.config" : QString::fromLocal8Bit(xdg);
    return base + "/matrix-server";
}

// SIGTERM and SIGINT end the loop, so every session lets its link go. Blocked before any
// session's thread starts, so that those inherit the mask and the descriptor hears them.
int SignalDescriptor() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // signalfd needs the signals blocked; otherwise their default action would end the process
    // before the descriptor could report them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Each connection holds a descriptor: the soft limit goes up to the hard one (a unit's
// LimitNOFILE), and a limit too low for the configured connections is told.
void RaiseDescriptorLimit(const HttpConfig& http) {
    constexpr rlim_t kSpare = 256;  // the switchers' links, the broker, the files
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t wanted = static_cast<rlim_t>(http.maxConnections) + kSpare;
    if (limit.rlim_cur < wanted)
        std::fprintf(stderr,
                     "matrix-server: %d connections need %llu descriptors, the limit is %llu "
                     "(raise LimitNOFILE or lower \"max_connections\")\n",
                     http.maxConnections, static_cast<unsigned long long>(wanted),
                     static_cast<unsigned long long>(limit.rlim_cur));
}

}  // namespace

int RunServer(int argc, char** argv) {
    ServerArgs args;
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        if (cli::IsHelp(word.toStdString()))
            return std::fputs(cli::HelpText(Help()).c_str(), stdout), std::fputs(kMqttHelp, stdout), cli::kExitOk;
        if (cli::IsVersion(word.toStdString()))
            return std::fputs(cli::VersionText("matrix-server").c_str(), stdout), cli::kExitOk;
        if (word != "--config" && word != "--listen") return Usage((word.startsWith('-') ? "unknown option " : "unexpected argument ") + word);
        if (i + 1 >= argc) return Usage(word + " needs a value");
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (word == "--config") {
            args.config = value;
            continue;
        }
        if (!ParseListen(value, args))
            return Usage(
                "--listen takes an address and a port, e.g. 127.0.0.1:8080 or [::1]:8080, not " +
                value);
    }
    if (args.config.isEmpty()) return Usage("--config FILE is needed");
    if (const std::string problem = cli::UnreadableFile(args.config.toLocal8Bit().toStdString()); !problem.empty()) {
        std::fputs(cli::ProblemText("matrix-server", problem).c_str(), stderr);
        return cli::kExitFailure;
    }

    ServerConfig config;
    QString error;
    if (!LoadServerConfig(args.config, config, error)) {
        std::fprintf(stderr, "matrix-server: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    RaiseDescriptorLimit(config.http);
    const QHostAddress address(args.host);
    Access access;
    if (!address.isLoopback() && !access.RequireToken(StateFolder() + "/token", error)) {
        std::fprintf(stderr, "matrix-server: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    const int stopSignals = SignalDescriptor();
    QCoreApplication application(argc, argv);
    QSocketNotifier signalNotifier(stopSignals, QSocketNotifier::Read);

    PresetStore store(StateFolder() + "/presets.json");
    if (!store.LoadError().isEmpty())
        std::fprintf(stderr,
                     "matrix-server: %s; names and presets are not saved until it is fixed\n",
                     store.LoadError().toLocal8Bit().constData());
    Publisher publisher;
    SwitcherBoard board(config, store, publisher, [&application](std::function<void()> task) {
        QMetaObject::invokeMethod(&application, std::move(task), Qt::QueuedConnection);
    });
    // A stop signal answers every request in flight or queued with 503 at once and ends the
    // waits of the commands in flight; the loop runs a moment longer so those answers leave.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &application, [&] {
        signalNotifier.setEnabled(false);
        board.StopSessions();
        QTimer::singleShot(kAnswersLeaveMs, &application, &QCoreApplication::quit);
    });
    ApiServer server(board, publisher, access, config.http);
    const quint16 port = server.Listen(address, args.port, error);
    if (port == 0) {
        std::fprintf(stderr, "matrix-server: %s\n", error.toLocal8Bit().constData());
        board.Stop();
        return 1;
    }
    std::unique_ptr<MqttBridge> bridge;
    if (config.mqtt) {
        bridge = std::make_unique<MqttBridge>(*config.mqtt, board, publisher);
        if (!bridge->Start(error)) {
            std::fprintf(stderr, "matrix-server: %s\n", error.toLocal8Bit().constData());
            board.Stop();
            return 1;
        }
    }
    const QString shown =
        address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + args.host + "]" : args.host;
    std::printf("matrix-server: listening on http://%s:%u/ (%zu switchers)%s\n",
                shown.toLocal8Bit().constData(), port, config.switchers.size(),
                access.Required() ? ", token required" : "");
    std::fflush(stdout);
    const int code = application.exec();
    board.Stop();
    ::close(stopSignals);
    return code;
}

}  // namespace mc::server
