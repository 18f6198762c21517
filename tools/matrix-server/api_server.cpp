#include "api_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include "connection_guard.h"
#include "json_file.h"
#include "ports.h"

namespace mc::server {

namespace {

// A client of the live stream that takes no more than this is cut off rather than held.
constexpr qint64 kMaxStreamBacklog = 1024 * 1024;
constexpr qsizetype kMaxNameLength = 40;
constexpr int kPreflightSeconds = 600;

const char* const kStreamPath = "/api/v1/stream";
const char* const kSwitchersPath = "/api/v1/switchers";

struct StaticEntry {
    const char* path;
    const char* resource;
    const char* type;
};
const StaticEntry kStaticFiles[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/api.js", ":/web/api.js", "text/javascript; charset=utf-8"},
    {"/card.js", ":/web/card.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
    {"/favicon.svg", ":/web/favicon.svg", "image/svg+xml"},
};

// The page's way in answers with the session's cookie and moves on to the page itself, so
// the token leaves the address bar. A page of the server's own moves on rather than a
// redirect: a browser keeps a SameSite=Strict cookie from a redirect that another site's
// link started.
const char kWayInPage[] =
    "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=/\">"
    "<title>Matrix switchers</title><a href=\"/\">Matrix switchers</a>\n";

bool ValidPresetName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9 _.-]{1,40}$"));
    return pattern.match(name).hasMatch();
}

// Names of inputs "1" ... "4" and outputs "A" ... "D": short printable texts ("" removes one).
QString CheckNames(const QJsonObject& body) {
    for (auto side = body.begin(); side != body.end(); ++side) {
        const bool inputs = side.key() == "inputs";
        if (!side.value().isObject()) return "\"" + side.key() + "\" is an object";
        const QJsonObject names = side.value().toObject();
        for (auto it = names.begin(); it != names.end(); ++it) {
            const QString& key = it.key();
            if (!(inputs ? InputPort(key) : OutputPort(key)))
                return "\"" + side.key() + "\": " + key +
                       (inputs ? " is no input 1 ... 4" : " is no output A ... D");
            const QString name = it.value().toString();
            if (!it.value().isString() || name.size() > kMaxNameLength)
                return "\"" + side.key() + "\": " + key + " takes a text of up to 40 characters";
            for (const QChar c : name)
                if (!c.isPrint())
                    return "\"" + side.key() + "\": " + key +
                           ": the name holds a character that does not print";
        }
    }
    return {};
}

// A browser names the page a request comes from; another site's page must not drive the
// switchers through a browser on this machine. Other clients send no origin. Where no token
// is asked, the host must also be this machine by its own name: a site whose name was
// rebound to 127.0.0.1 is its own origin, but still names itself in Host.
bool FromOwnPage(const QByteArray& origin, const QByteArray& host, bool tokenRequired) {
    const QString hostText = QString::fromUtf8(host);
    if (!origin.isEmpty() && QUrl(QString::fromUtf8(origin)).authority() != hostText) return false;
    if (tokenRequired) return true;
    // Parsing the host as a URL strips the port and the brackets of an IPv6 address: "[::1]:8080"
    // becomes "::1". A name that is no address gives a null QHostAddress, which is not loopback.
    const QString name = QUrl("http://" + hostText).host();
    return name == "localhost" || QHostAddress(name).isLoopback();
}

// A body is read as JSON unless its type names another kind of data. Types that clients
// send when they are told none (curl -d, Home Assistant, Stream Deck plugins) name none.
bool JsonType(const QByteArray& contentType) {
    static const QByteArrayList kUntold = {"", "text/plain", "application/x-www-form-urlencoded",
                                           "application/octet-stream"};
    const QByteArray type = contentType.split(';').front().trimmed().toLower();
    return kUntold.contains(type) || type == "application/json" || type.endsWith("+json");
}

QString Quoted(const QStringList& keys) {
    return keys.isEmpty() ? QStringLiteral("none") : "\"" + keys.join("\", \"") + "\"";
}

}  // namespace

// One request the API takes for a switcher: its path after the switcher's name ("*" a
// preset's name), its method, the keys its body may have, and its work.
struct Endpoint {
    const char* path;
    const char* method;
    QStringList keys;
    void (*run)(ApiServer& server, const ApiServer::Call& call);
};

const std::vector<Endpoint>& ApiServer::Endpoints() {
    using Call = ApiServer::Call;
    static const std::vector<Endpoint> endpoints = {
        {"", "GET", {}, [](ApiServer& s, const Call& c) { c.reply->Json(200, s.board_.State(c.switcher)); }},
        {"route", "POST", {"output", "input"}, [](ApiServer& s, const Call& c) { s.QueueChecked(c, RouteJob(c.body)); }},
        {"salvo", "POST", {"routing"}, [](ApiServer& s, const Call& c) { s.QueueChecked(c, SalvoJob(c.body)); }},
        {"readback", "POST", {}, [](ApiServer& s, const Call& c) { s.Queue(c, ReadBackJob()); }},
        {"beep", "POST", {"on"}, [](ApiServer& s, const Call& c) { s.QueueChecked(c, BeepJob(c.body)); }},
        {"edid", "POST", {"input", "mode"}, [](ApiServer& s, const Call& c) { s.QueueChecked(c, EdidSetJob(c.body)); }},
        {"edid/copy", "POST", {"output", "input"}, [](ApiServer& s, const Call& c) { s.QueueChecked(c, EdidCopyJob(c.body)); }},
        {"names", "GET", {}, [](ApiServer& s, const Call& c) { c.reply->Json(200, s.board_.Store().Names(c.switcher)); }},
        {"names", "PUT", {"inputs", "outputs"}, [](ApiServer& s, const Call& c) { s.SetNames(c); }},
        {"presets", "GET", {}, [](ApiServer& s, const Call& c) { c.reply->Json(200, s.board_.Store().Presets(c.switcher)); }},
        {"presets/*", "PUT", {"routing"}, [](ApiServer& s, const Call& c) { s.SavePreset(c); }},
        {"presets/*", "DELETE", {}, [](ApiServer& s, const Call& c) { s.DeletePreset(c); }},
        {"presets/*/rename", "POST", {"name"}, [](ApiServer& s, const Call& c) { s.RenamePreset(c); }},
        {"presets/*/recall", "POST", {}, [](ApiServer& s, const Call& c) { s.RecallPreset(c); }},
    };
    return endpoints;
}

namespace {

// `parts` (after the switcher's name) on the endpoint's path; `preset` takes its "*".
bool OnPath(const Endpoint& endpoint, const QStringList& parts, QString& preset) {
    const QStringList pattern = QString::fromLatin1(endpoint.path).split('/', Qt::SkipEmptyParts);
    if (pattern.size() != parts.size()) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (pattern[i] == "*")
            preset = parts[i];
        else if (pattern[i] != parts[i])
            return false;
    }
    return true;
}

// The body of `request` as the endpoint takes it; an empty text when it is one, else the
// status and what is wrong.
std::pair<int, QString> TakeBody(const HttpRequest& request, const Endpoint& endpoint, QJsonObject& body) {
    if (request.body.trimmed().isEmpty()) return {};
    if (!JsonType(request.Header("content-type")))
        return {415, "the body is JSON, sent as Content-Type: application/json, not " +
                         QString::fromUtf8(request.Header("content-type"))};
    const JsonRead read = ParseJson(request.body, QStringLiteral("the body"));
    if (!read.object) return {400, read.error};
    for (auto it = read.object->begin(); it != read.object->end(); ++it)
        if (!endpoint.keys.contains(it.key()))
            return {400, QStringLiteral("the body has an unknown key \"%1\"; %2 %3 takes %4")
                             .arg(it.key(), endpoint.method, endpoint.path, Quoted(endpoint.keys))};
    body = *read.object;
    return {};
}

}  // namespace

ApiServer::ApiServer(SwitcherBoard& board, Publisher& publisher, Access access, HttpConfig http)
    : board_(board), publisher_(publisher), access_(std::move(access)), http_(std::move(http)) {
    subscription_ = publisher_.Subscribe([this](const QJsonObject& event) {
        const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
        for (auto it = clients_.begin(); it != clients_.end();) {
            QWebSocket& client = **it;
            if (client.state() == QAbstractSocket::ConnectedState &&
                client.bytesToWrite() < kMaxStreamBacklog) {
                client.sendTextMessage(text);
                ++it;
            } else {
                client.abort();
                it->release()->deleteLater();
                it = clients_.erase(it);
            }
        }
    });
}

ApiServer::~ApiServer() {
    // The subscribed callback captures this object and must not be called once it is gone.
    publisher_.Unsubscribe(subscription_);
}

quint16 ApiServer::Listen(const QHostAddress& address, quint16 port, QString& error) {
    auto* server = new ConnectionGuard(http_, this);
    if (!server->listen(address, port)) {
        error = address.toString() + ":" + QString::number(port) + ": " + server->errorString();
        delete server;
        return 0;
    }
    Serve(server);
    return server->serverPort();
}

void ApiServer::Upgrading(QTcpSocket* socket) {
    ConnectionGuard::Upgraded(socket);
}

void ApiServer::Request(const HttpRequest& request, QTcpSocket* socket,
                        std::unique_ptr<HttpResponder> responder) {
    ConnectionGuard::RequestTaken(socket);
    const std::shared_ptr<Reply> reply = ReplyOrder::Of(socket).Add(std::move(responder));
    const QByteArray origin = request.Header("origin");
    const bool listedOrigin = !origin.isEmpty() && http_.corsOrigins.contains(QString::fromUtf8(origin));
    if (listedOrigin) {
        reply->AddHeader("Access-Control-Allow-Origin", origin);
        reply->AddHeader("Vary", "Origin");
    }
    if (!listedOrigin && !FromOwnPage(origin, request.Header("host"), access_.Required()))
        return reply->Error(403, "requests from pages of other sites are refused");
    // A listed site's browser asks first, without the token, what it may send.
    if (listedOrigin && request.method == "OPTIONS")
        return reply->Send(200, "text/plain", {},
                           {{"Access-Control-Allow-Methods", "GET, POST, PUT, DELETE"},
                            {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                            {"Access-Control-Max-Age", QByteArray::number(kPreflightSeconds)}});
    const QUrlQuery query(request.url);
    if (access_.Required() && request.url.path() == "/" && query.hasQueryItem("token"))
        return WayIn(query.queryItemValue("token", QUrl::FullyDecoded).toUtf8(), reply);
    if (!access_.Allows(request.Header("authorization"), request.Header("cookie")))
        return reply->Error(401, "this server needs its token: \"Authorization: Bearer TOKEN\", or "
                                 "open the page once as /?token=TOKEN");
    Route(request, reply);
}

void ApiServer::WayIn(const QByteArray& token, const std::shared_ptr<Reply>& reply) {
    if (!access_.IsToken(token)) return reply->Error(401, "this is not the server's token");
    reply->Send(200, "text/html; charset=utf-8", kWayInPage, {{"Set-Cookie", access_.SessionCookie()}});
}

void ApiServer::Route(const HttpRequest& request, const std::shared_ptr<Reply>& reply) {
    const QString path = request.url.path();
    const bool get = request.method == "GET";
    for (const StaticEntry& entry : kStaticFiles)
        if (path == entry.path) {
            if (!get) return reply->Error(405, "only GET here", {{"Allow", "GET"}});
            QFile file(entry.resource);
            if (!file.open(QIODevice::ReadOnly)) return reply->Error(404, "no such page");
            return reply->Send(200, entry.type, file.readAll());
        }
    if (path == kSwitchersPath) {
        if (!get) return reply->Error(405, "only GET here", {{"Allow", "GET"}});
        return reply->Json(200, QJsonObject{{"switchers", board_.List()}});
    }
    if (!path.startsWith(QString(kSwitchersPath) + "/"))
        return reply->Error(404, "no such page: " + path);
    // Split before decoding, so that an encoded slash stays inside its part.
    QStringList parts = request.url.path(QUrl::FullyEncoded)
                            .mid(qsizetype(qstrlen(kSwitchersPath)))
                            .split('/', Qt::SkipEmptyParts);
    for (QString& part : parts) part = QUrl::fromPercentEncoding(part.toUtf8());
    if (!board_.Has(parts.front())) return reply->Error(404, "no switcher named " + parts.front());
    RouteSwitcher(request, parts, reply);
}

void ApiServer::RouteSwitcher(const HttpRequest& request, const QStringList& parts,
                              const std::shared_ptr<Reply>& reply) {
    Call call{parts.front(), {}, {}, reply, ClientWaitMs(request.Header("prefer"))};
    const QStringList rest = parts.mid(1);
    QByteArrayList allowed;
    for (const Endpoint& endpoint : Endpoints()) {
        if (!OnPath(endpoint, rest, call.preset)) continue;
        if (request.method != endpoint.method) {
            allowed.append(endpoint.method);
            continue;
        }
        if (!call.preset.isNull() && !ValidPresetName(call.preset))
            return reply->Error(400, "a preset's name is 1 ... 40 of A-Z, a-z, 0-9, space, _ . -");
        if (const auto [status, problem] = TakeBody(request, endpoint, call.body); status != 0)
            return reply->Error(status, problem);
        return endpoint.run(*this, call);
    }
    if (!allowed.isEmpty())
        return reply->Error(405, "this takes " + QString::fromLatin1(allowed.join(", ")),
                            {{"Allow", allowed.join(", ")}});
    reply->Error(404, "no such request: " + request.url.path());
}

void ApiServer::QueueChecked(const Call& call, const CheckedJob& checked) {
    if (!checked.error.isEmpty()) return call.reply->Error(400, checked.error);
    Queue(call, checked.job);
}

void ApiServer::Queue(const Call& call, Job job) {
    const bool queued = board_.Session(call.switcher)
                            .Queue(
                                std::move(job),
                                [reply = call.reply](const Answer& answer) {
                                    reply->Json(answer.status, answer.body);
                                },
                                call.waitMs);
    if (queued)
        board_.Republish(call.switcher);
    else
        call.reply->Error(409, QStringLiteral("busy: %1 commands are queued for %2")
                                   .arg(SwitcherSession::kMaxQueued)
                                   .arg(call.switcher));
}

void ApiServer::SetNames(const Call& call) {
    if (QString problem = CheckNames(call.body); !problem.isEmpty())
        return call.reply->Error(400, problem);
    QString error;
    PresetStore& store = board_.Store();
    if (!store.SetNames(call.switcher, call.body, error)) return call.reply->Error(409, error);
    board_.Republish(call.switcher);
    call.reply->Json(200, store.Names(call.switcher));
}

void ApiServer::SavePreset(const Call& call) {
    // Without a routing of its own, the preset takes the routing read back last.
    const QJsonValue routing = call.body.contains("routing")
                                   ? call.body.value("routing")
                                   : board_.State(call.switcher).value("routing");
    if (QString problem = CheckRouting(routing); !problem.isEmpty())
        return call.reply->Error(400, problem);
    QString error;
    if (!board_.Store().SavePreset(call.switcher, call.preset, routing.toObject(), error))
        return call.reply->Error(409, error);
    board_.Republish(call.switcher);
    call.reply->Json(200, QJsonObject{{"preset", call.preset}, {"routing", routing}});
}

void ApiServer::DeletePreset(const Call& call) {
    QString error;
    if (!board_.Store().HasPreset(call.switcher, call.preset))
        return call.reply->Error(404, "no preset named " + call.preset);
    if (!board_.Store().DeletePreset(call.switcher, call.preset, error))
        return call.reply->Error(409, error);
    board_.Republish(call.switcher);
    call.reply->Json(200, QJsonObject{{"deleted", call.preset}});
}

void ApiServer::RenamePreset(const Call& call) {
    const QJsonValue to = call.body.value("name");
    if (!to.isString() || !ValidPresetName(to.toString()))
        return call.reply->Error(400, "\"name\" is the new name: 1 ... 40 of A-Z, a-z, 0-9, space, _ . -");
    PresetStore& store = board_.Store();
    if (!store.HasPreset(call.switcher, call.preset))
        return call.reply->Error(404, "no preset named " + call.preset);
    QString error;
    if (!store.RenamePreset(call.switcher, call.preset, to.toString(), error))
        return call.reply->Error(409, error);
    board_.Renamed(call.switcher, call.preset, to.toString());
    call.reply->Json(200, QJsonObject{{"preset", to}, {"was", call.preset}});
}

void ApiServer::RecallPreset(const Call& call) {
    PresetStore& store = board_.Store();
    if (!store.HasPreset(call.switcher, call.preset))
        return call.reply->Error(404, "no preset named " + call.preset);
    const QJsonObject routing = store.Presets(call.switcher).value(call.preset).toObject().value("routing").toObject();
    board_.Recalled(call.switcher, call.preset);
    Queue(call, RecallJob(call.preset, routing));
}

void ApiServer::WebSocket(std::unique_ptr<QWebSocket> client) {
    const QUrl url = client->requestUrl();
    const QNetworkRequest& request = client->request();
    const QByteArray origin = client->origin().toUtf8();
    const bool ownPage = (!origin.isEmpty() && http_.corsOrigins.contains(client->origin())) ||
                         FromOwnPage(origin, request.rawHeader("Host"), access_.Required());
    if (url.path() != kStreamPath || !ownPage ||
        !access_.Allows(request.rawHeader("Authorization"), request.rawHeader("Cookie"))) {
        client->close(QWebSocketProtocol::CloseCodePolicyViolated,
                      url.path() != kStreamPath ? "the live stream is at /api/v1/stream"
                                                : "this server needs its token");
        client.release()->deleteLater();
        return;
    }
    client->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"type", "hello"}, {"switchers", board_.List()}})
            .toJson(QJsonDocument::Compact)));
    clients_.push_back(std::move(client));
}

}  // namespace mc::server
