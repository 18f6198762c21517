#include "api_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <deque>

#include "ports.h"
#include "switcher_jobs.h"

namespace mc::server {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// A client of the live stream that takes no more than this is cut off rather than held.
constexpr qint64 kMaxStreamBacklog = 1024 * 1024;
constexpr qsizetype kMaxNameLength = 40;

const char* const kStreamPath = "/api/v1/stream";

struct StaticEntry {
    const char* path;
    const char* resource;
    const char* type;
};
const StaticEntry kStaticFiles[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
};

bool ValidPresetName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9 _.-]{1,40}$"));
    return pattern.match(name).hasMatch();
}

// Names of inputs "1" ... "4" and outputs "A" ... "D": short printable texts ("" removes one).
QString CheckNames(const QJsonObject& body) {
    for (auto side = body.begin(); side != body.end(); ++side) {
        const bool inputs = side.key() == "inputs";
        if (!inputs && side.key() != "outputs")
            return "names are given as \"inputs\" and \"outputs\", not " + side.key();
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
    const QString name = QUrl("http://" + hostText).host();
    return name == "localhost" || QHostAddress(name).isLoopback();
}

}  // namespace

// One request's reply, which may come later from a session; it leaves once those before it
// on its connection have, and is dropped when the client has gone meanwhile.
class ApiServer::Reply {
public:
    Reply(QHttpServerResponder&& responder, ReplyOrder& order)
        : responder_(std::move(responder)), order_(&order) {}

    void Json(int status, const QJsonObject& body) {
        Send(QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", status);
    }
    void Error(int status, const QString& error) { Json(status, QJsonObject{{"error", error}}); }
    void Send(const QByteArray& body, const QByteArray& type, int status);

    bool Ready() const { return ready_; }
    void Write() {
        responder_.write(body_, {{"Content-Type", type_}, {"Cache-Control", "no-store"}},
                         static_cast<Status>(status_));
    }

private:
    QHttpServerResponder responder_;
    QPointer<ReplyOrder> order_;
    bool ready_ = false;
    QByteArray body_;
    QByteArray type_;
    int status_ = 0;
};

// A connection's replies leave in the order its requests came: a client may send its next
// request before the last one is answered, and a session answers later than the server
// answers what it knows itself. Gone with the connection.
class ApiServer::ReplyOrder final : public QObject {
public:
    static ReplyOrder& Of(QTcpSocket* socket) {
        // Found by its name: without a meta-object of its own, a cast would take any child.
        QObject* order = socket->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
        return order ? *static_cast<ReplyOrder*>(order) : *new ReplyOrder(socket);
    }
    std::shared_ptr<Reply> Add(QHttpServerResponder&& responder) {
        return replies_.emplace_back(std::make_shared<Reply>(std::move(responder), *this));
    }
    // The replies ready at the front go out.
    void Flush() {
        while (!replies_.empty() && replies_.front()->Ready()) {
            const std::shared_ptr<Reply> reply = std::move(replies_.front());
            replies_.pop_front();
            reply->Write();
        }
    }

private:
    static constexpr const char* kName = "mcReplyOrder";
    explicit ReplyOrder(QObject* socket) : QObject(socket) { setObjectName(kName); }
    std::deque<std::shared_ptr<Reply>> replies_;
};

void ApiServer::Reply::Send(const QByteArray& body, const QByteArray& type, int status) {
    if (ready_ || !order_) return;
    ready_ = true;
    body_ = body;
    type_ = type;
    status_ = status;
    order_->Flush();
}

// Counts what each connection sends between two requests and cuts off one that sends too
// much; reading it is the HTTP library's.
class ApiServer::BoundedTcpServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    static void RequestTaken(QTcpSocket* socket) { socket->setProperty(kCount, 0); }
    // The live stream's messages are no request: the count ends with the upgrade.
    static void Upgraded(QTcpSocket* socket) {
        delete socket->findChild<QObject*>(kCounter, Qt::FindDirectChildrenOnly);
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Connected before the library's own reader, so it sees the bytes first.
        auto* counter = new QObject(socket);
        counter->setObjectName(kCounter);
        connect(socket, &QTcpSocket::readyRead, counter, [socket] {
            const qint64 count = socket->property(kCount).toLongLong() + socket->bytesAvailable();
            socket->setProperty(kCount, count);
            if (count > kMaxRequestBytes) socket->abort();
        });
        addPendingConnection(socket);
    }

private:
    static constexpr const char* kCount = "mcRequestBytes";
    static constexpr const char* kCounter = "mcRequestCounter";
};

ApiServer::ApiServer(SwitcherBoard& board, Publisher& publisher, Access access)
    : board_(board), publisher_(publisher), access_(std::move(access)) {
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this,
            [this] { NewStreamClient(); });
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
    publisher_.Unsubscribe(subscription_);
}

quint16 ApiServer::Listen(const QHostAddress& address, quint16 port, QString& error) {
    auto* server = new BoundedTcpServer(this);
    if (!server->listen(address, port)) {
        error = address.toString() + ":" + QString::number(port) + ": " + server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    BoundedTcpServer::RequestTaken(socket);
    // Taken without a reply: the library hands the connection to the live stream.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        BoundedTcpServer::Upgraded(socket);
        return true;
    }
    const std::shared_ptr<Reply> reply = ReplyOrder::Of(socket).Add(makeResponder(request, socket));
    if (!FromOwnPage(request.value("origin"), request.value("host"), access_.Required())) {
        reply->Error(403, "requests from pages of other sites are refused");
        return true;
    }
    if (!access_.Allows(request.value("authorization"), request.query())) {
        reply->Error(
            401, "this server needs its token: \"Authorization: Bearer TOKEN\" or ?token=TOKEN");
        return true;
    }
    Route(request, reply);
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

void ApiServer::Route(const QHttpServerRequest& request, const std::shared_ptr<Reply>& reply) {
    const QString path = request.url().path();
    for (const StaticEntry& entry : kStaticFiles)
        if (path == entry.path) {
            if (request.method() != Method::Get) return reply->Error(405, "only GET here");
            return StaticFile(entry.resource, entry.type, reply);
        }
    const QString prefix = "/api/v1/switchers";
    if (path != prefix && !path.startsWith(prefix + "/"))
        return reply->Error(404, "no such page: " + path);
    // Split before decoding, so that an encoded slash stays inside its part.
    QStringList parts =
        request.url().path(QUrl::FullyEncoded).mid(prefix.size()).split('/', Qt::SkipEmptyParts);
    for (QString& part : parts) part = QUrl::fromPercentEncoding(part.toUtf8());
    if (parts.isEmpty()) {
        if (request.method() != Method::Get) return reply->Error(405, "only GET here");
        return reply->Json(200, QJsonObject{{"switchers", board_.List()}});
    }
    if (!board_.Has(parts.front())) return reply->Error(404, "no switcher named " + parts.front());
    RouteSwitcher(request, parts, reply);
}

void ApiServer::RouteSwitcher(const QHttpServerRequest& request, const QStringList& parts,
                              const std::shared_ptr<Reply>& reply) {
    const QString& name = parts.front();
    const Method method = request.method();
    const QString what = parts.mid(1).join('/');
    QJsonObject body;
    if (method == Method::Post || method == Method::Put) {
        QJsonParseError problem{};
        const QJsonDocument document = QJsonDocument::fromJson(request.body(), &problem);
        if (!request.body().trimmed().isEmpty() &&
            (problem.error != QJsonParseError::NoError || !document.isObject()))
            return reply->Error(400, "the body is no JSON object: " + problem.errorString());
        body = document.object();
    }
    const int waitMs = ClientWaitMs(request.value("prefer"));
    auto queueChecked = [&](const CheckedJob& checked) {
        if (!checked.error.isEmpty()) return reply->Error(400, checked.error);
        Queue(name, checked.job, reply, waitMs);
    };
    PresetStore& store = board_.Store();
    QString error;
    if (what.isEmpty() && method == Method::Get) return reply->Json(200, board_.State(name));
    if (what == "route" && method == Method::Post) return queueChecked(RouteJob(body));
    if (what == "salvo" && method == Method::Post) return queueChecked(SalvoJob(body));
    if (what == "readback" && method == Method::Post) return Queue(name, ReadBackJob(), reply, waitMs);
    if (what == "beep" && method == Method::Post) return queueChecked(BeepJob(body));
    if (what == "edid" && method == Method::Post) return queueChecked(EdidSetJob(body));
    if (what == "edid/copy" && method == Method::Post) return queueChecked(EdidCopyJob(body));
    if (what == "names" && method == Method::Get) return reply->Json(200, store.Names(name));
    if (what == "names" && method == Method::Put) {
        if (QString problem = CheckNames(body); !problem.isEmpty())
            return reply->Error(400, problem);
        if (!store.SetNames(name, body, error)) return reply->Error(409, error);
        board_.Republish(name);
        return reply->Json(200, store.Names(name));
    }
    if (what == "presets" && method == Method::Get) return reply->Json(200, store.Presets(name));
    if (parts.size() >= 3 && parts[1] == "presets") {
        const QString& preset = parts[2];
        if (!ValidPresetName(preset))
            return reply->Error(400, "a preset's name is 1 ... 40 of A-Z, a-z, 0-9, space, _ . -");
        const QJsonObject saved = store.Presets(name).value(preset).toObject();
        if (parts.size() == 3 && method == Method::Put) {
            // Without a routing of its own, the preset takes the routing read back last.
            const QJsonValue routing = body.contains("routing")
                                           ? body.value("routing")
                                           : board_.State(name).value("routing");
            if (QString problem = CheckRouting(routing); !problem.isEmpty())
                return reply->Error(400, problem);
            if (!store.SavePreset(name, preset, routing.toObject(), error))
                return reply->Error(409, error);
            board_.Republish(name);
            return reply->Json(200, QJsonObject{{"preset", preset}, {"routing", routing}});
        }
        if (saved.isEmpty() && (method == Method::Delete || parts.size() == 4))
            return reply->Error(404, "no preset named " + preset);
        if (parts.size() == 3 && method == Method::Delete) {
            if (!store.DeletePreset(name, preset, error)) return reply->Error(409, error);
            board_.Republish(name);
            return reply->Json(200, QJsonObject{{"deleted", preset}});
        }
        if (parts.size() == 4 && parts[3] == "recall" && method == Method::Post)
            return Queue(name, RecallJob(preset, saved.value("routing").toObject()), reply, waitMs);
    }
    reply->Error(404, "no such request: " + QString(QVariant::fromValue(method).toString()) + " " +
                          request.url().path());
}

void ApiServer::Queue(const QString& name, Job job, const std::shared_ptr<Reply>& reply, int waitMs) {
    const bool queued = board_.Session(name).Queue(
        std::move(job), [reply](const Answer& answer) { reply->Json(answer.status, answer.body); }, waitMs);
    if (queued)
        board_.Republish(name);
    else
        reply->Error(409, QStringLiteral("busy: %1 commands are queued for %2")
                              .arg(SwitcherSession::kMaxQueued)
                              .arg(name));
}

void ApiServer::StaticFile(const QString& resource, const QByteArray& type,
                           const std::shared_ptr<Reply>& reply) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return reply->Error(404, "no such page");
    reply->Send(file.readAll(), type, 200);
}

void ApiServer::NewStreamClient() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> client = nextPendingWebSocketConnection();
        const QUrl url = client->requestUrl();
        const QByteArray authorization = client->request().rawHeader("Authorization");
        const bool ownPage = FromOwnPage(client->origin().toUtf8(),
                                         client->request().rawHeader("Host"), access_.Required());
        if (url.path() != kStreamPath || !ownPage ||
            !access_.Allows(authorization, QUrlQuery(url))) {
            client->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          url.path() != kStreamPath ? "the live stream is at /api/v1/stream"
                                                    : "this server needs its token");
            client.release()->deleteLater();
            continue;
        }
        client->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "hello"}, {"switchers", board_.List()}})
                .toJson(QJsonDocument::Compact)));
        clients_.push_back(std::move(client));
    }
}

}  // namespace mc::server
