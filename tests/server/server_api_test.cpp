// The API against two matrix-sim processes, one on TCP and one on a pseudo-terminal.

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <filesystem>
#include <regex>

#include "server_fixture.h"

namespace mc::test {
namespace {

// Drives the HTTP API of a running server that controls two simulated switchers, hall and stage,
// and checks status codes, JSON answers and the state read back. A test usually waits until a
// switcher is idle, sends requests, then looks at the state again, so a check can depend on the
// requests before it. Some tests stop the server, change the hall simulator or the preset file,
// and start it again to see what a new process makes of that. The pipelining test writes raw HTTP
// on one socket instead, because its subject is the order of answers on a shared connection.
const char* const kSwitchers[] = {"hall", "stage"};

// Nothing is escaped here: rest must begin with its slash and be percent-encoded already.
// Path("hall", "/presets/as%20now") gives /api/v1/switchers/hall/presets/as%20now.
std::string Path(const std::string& switcher, const std::string& rest = "") {
    return "/api/v1/switchers/" + switcher + rest;
}

TEST_F(TwoSwitchers, RoutesEachSwitcherAndShowsWhatItReadBack) {
    const HttpResult list = server.Get("/api/v1/switchers");
    ASSERT_EQ(list.status, 200) << list.body;
    ASSERT_EQ(list.json.value("switchers").toArray().size(), 2);
    EXPECT_EQ(list.json.value("switchers").toArray()[1].toObject().value("via").toString(), "COM5");

    for (const char* name : kSwitchers) {
        SCOPED_TRACE(name);
        const QJsonObject state = server.StateWhen(name, Idle);
        ASSERT_TRUE(Idle(state)) << QJsonDocument(state).toJson().toStdString();
        EXPECT_EQ(state.value("routing").toObject(),
                  (QJsonObject{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
        EXPECT_EQ(state.value("device").toObject().value("type").toString(), "HDMI MATRIX");
        EXPECT_EQ(state.value("inputs").toObject().value("2").toBool(), true);
        EXPECT_EQ(state.value("edid").toObject().value("1").toString(), "1080p,Stereo Audio 2.0");
        EXPECT_FALSE(state.contains("beep")) << "the beep is shown only once it was set";

        const HttpResult routed =
            server.Post(Path(name, "/route"), R"({"output": "C", "input": 1})");
        EXPECT_EQ(routed.status, 200) << routed.body;
        EXPECT_EQ(routed.json, (QJsonObject{{"output", "C"}, {"input", 1}}));
        EXPECT_EQ(server.Get(Path(name)).json.value("routing").toObject().value("C").toInt(), 1);
        EXPECT_NE(
            FileText(dir.Path() + "/" + (name == std::string("hall") ? "hall" : "stage") + ".log")
                .find("switch input 1 to output C"),
            std::string::npos);
    }
}

TEST_F(TwoSwitchers, SalvosAndPresetsRouteSeveralOutputsAndTheMatchingPresetIsActive) {
    for (const char* name : kSwitchers) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Idle(server.StateWhen(name, Idle)));
        const HttpResult salvo =
            server.Post(Path(name, "/salvo"), R"({"routing": {"A": 4, "B": 3}})");
        EXPECT_EQ(salvo.status, 200) << salvo.body;
        EXPECT_EQ(salvo.json.value("done").toArray().size(), 2);

        // Without a routing of its own a preset takes the routing read back.
        EXPECT_EQ(server.Put(Path(name, "/presets/as%20now"), "").status, 200);
        const HttpResult saved = server.Put(Path(name, "/presets/movie"),
                                            R"({"routing": {"A": 2, "B": 2, "C": 1, "D": 4}})");
        EXPECT_EQ(saved.status, 200) << saved.body;
        EXPECT_EQ(server.Get(Path(name)).json.value("active_preset").toString(), "as now");

        const HttpResult recalled = server.Post(Path(name, "/presets/movie/recall"));
        EXPECT_EQ(recalled.status, 200) << recalled.body;
        EXPECT_EQ(recalled.json.value("done").toArray().size(), 4);
        const QJsonObject state = server.StateWhen(name, [](const QJsonObject& s) {
            return s.value("active_preset").toString() == "movie" && !s.value("busy").toBool();
        });
        EXPECT_EQ(state.value("routing").toObject(),
                  (QJsonObject{{"A", 2}, {"B", 2}, {"C", 1}, {"D", 4}}));
        EXPECT_EQ(state.value("active_preset").toString(), "movie");

        // Of several with the same routing, the one recalled last; else the first by name.
        for (const char* preset : {"/presets/twin%20b", "/presets/twin%20c"})
            ASSERT_EQ(server.Put(Path(name, preset), "").status, 200);
        EXPECT_EQ(server.Get(Path(name)).json.value("active_preset").toString(), "movie");
        ASSERT_EQ(server.Post(Path(name, "/presets/twin%20c/recall")).status, 200);
        EXPECT_EQ(server.Get(Path(name)).json.value("active_preset").toString(), "twin c");
        const HttpResult renamed =
            server.Post(Path(name, "/presets/twin%20c/rename"), R"({"name": "twin d"})");
        EXPECT_EQ(renamed.status, 200) << renamed.body;
        EXPECT_EQ(server.Get(Path(name)).json.value("active_preset").toString(), "twin d");
        EXPECT_EQ(server.Post(Path(name, "/presets/twin%20d/rename"), R"({"name": "twin b"})").status,
                  409);

        EXPECT_EQ(server.Post(Path(name, "/route"), R"({"output": "D", "input": 3})").status, 200);
        EXPECT_TRUE(server.Get(Path(name)).json.value("active_preset").isNull());
        EXPECT_EQ(Http(server.Host(), server.Port(), "DELETE", Path(name, "/presets/movie")).status,
                  200);
        EXPECT_EQ(server.Post(Path(name, "/presets/movie/recall")).status, 404);
    }
}

TEST_F(TwoSwitchers, TheSettingsAnswerInTheProgramsWordsWithTheirStatus) {
    // Output C of the hall has no display.
    server.Stop();
    // One digit per output from A to D, so the 0 in third place is C. The server is started after
    // the simulator, so that what it reads back comes from this run.
    ASSERT_TRUE(StartHall({"--output-states", "1101"})) << hall.Output();
    ASSERT_TRUE(StartServer()) << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    // The default of true makes a missing value fail; with toBool's usual default of false it
    // would pass unnoticed. The beep check below does the same.
    EXPECT_EQ(server.Get(Path("hall")).json.value("outputs").toObject().value("C").toBool(true),
              false);

    const HttpResult beep = server.Post(Path("hall", "/beep"), R"({"on": false})");
    EXPECT_EQ(beep.status, 200) << beep.body;
    EXPECT_EQ(server.Get(Path("hall")).json.value("beep").toBool(true), false);
    // The mode goes in as a number and comes back as its text.
    const HttpResult set = server.Post(Path("hall", "/edid"), R"({"input": 2, "mode": 1})");
    EXPECT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(set.json.value("mode").toString(), "1080i,Stereo Audio 2.0");
    const HttpResult copied =
        server.Post(Path("hall", "/edid/copy"), R"({"output": "A", "input": "all"})");
    EXPECT_EQ(copied.status, 200) << copied.body;
    // The same kind of request succeeded for output A, so the body is well formed. It is the
    // missing display on C that refuses it, hence 409 and not 400.
    const HttpResult refused =
        server.Post(Path("hall", "/edid/copy"), R"({"output": "C", "input": 1})");
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_EQ(refused.json.value("error").toString(), "HDMI OUT C is not connected!");
    const HttpResult readBack = server.Post(Path("hall", "/readback"));
    EXPECT_EQ(readBack.status, 200) << readBack.body;
    EXPECT_EQ(readBack.json.value("routing").toObject().value("D").toInt(), 4);
}

TEST_F(TwoSwitchers, NamesAndPresetsAreKeptAcrossARestart) {
    // The second PUT to these names, below, is merged into this one: it leaves out the inputs, so
    // Laptop stays; B is added, and the empty text removes A's name.
    const HttpResult named = server.Put(
        Path("stage", "/names"), R"({"inputs": {"1": "Laptop"}, "outputs": {"A": "Projector"}})");
    ASSERT_EQ(named.status, 200) << named.body;
    ASSERT_EQ(server.Put(Path("hall", "/presets/talk"), R"({"routing": {"A": 3}})").status, 200);
    ASSERT_EQ(
        server.Put(Path("stage", "/names"), R"({"outputs": {"B": "Monitor", "A": ""}})").status,
        200);
    // A new process can know the names and presets only from what the old one stored, and the old
    // one must also have ended with status 0.
    EXPECT_EQ(server.Stop(), 0);
    ASSERT_TRUE(StartServer()) << server.Output();

    const QJsonObject names = server.Get(Path("stage", "/names")).json;
    EXPECT_EQ(names, (QJsonObject{{"inputs", QJsonObject{{"1", "Laptop"}}},
                                  {"outputs", QJsonObject{{"B", "Monitor"}}}}));
    EXPECT_EQ(server.Get(Path("hall", "/presets")).json,
              (QJsonObject{{"talk", QJsonObject{{"routing", QJsonObject{{"A", 3}}}}}}));
    // The names given to stage must not show up under hall. Both keys are present even when
    // nothing is named.
    EXPECT_EQ(server.Get(Path("hall", "/names")).json,
              (QJsonObject{{"inputs", QJsonObject{}}, {"outputs", QJsonObject{}}}));
}

TEST_F(TwoSwitchers, BadInputAndUnknownNamesAreRefusedWithTheirStatus) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        int status;
        const char* error;  // the start of the error text
        std::vector<std::string> headers = {};
        const char* allow = nullptr;  // the Allow header a 405 carries
    };
    const std::string rebound = "evil.example:" + std::to_string(server.Port());
    const Case cases[] = {
        {"POST", Path("hall", "/route"), R"({"output": "E", "input": 1})", 400, "\"output\" is"},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 5})", 400, "\"input\" is"},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1.5})", 400, "\"input\" is"},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": "1"})", 400, "\"input\" is"},
        // The body: an object of the keys the request takes, JSON by its type.
        {"POST", Path("hall", "/route"), R"([1, 2])", 400, "the body: line 1, column 1: not a JSON object"},
        {"POST", Path("hall", "/route"), "{\n  \"output\": ", 400, "the body: line 2, column 13: "},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1, "inptu": 2})", 400,
         "the body has an unknown key \"inptu\"; POST route takes \"output\", \"input\""},
        {"PUT", Path("hall", "/presets/x"), R"({"routnig": {"A": 1}})", 400,
         "the body has an unknown key \"routnig\""},
        {"PUT", Path("hall", "/names"), R"({"input": {"1": "X"}})", 400,
         "the body has an unknown key \"input\""},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1})", 415,
         "the body is JSON, sent as Content-Type: application/json, not application/xml",
         {"Content-Type: application/xml"}},
        {"POST", Path("hall", "/route"), "--x\r\n", 415, "the body is JSON", {"Content-Type: multipart/form-data; boundary=x"}},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1})", 200, "",
         {"Content-Type: application/json; charset=utf-8"}},
        // What clients send when told no type: curl -d, and others.
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1})", 200, "",
         {"Content-Type: application/x-www-form-urlencoded"}},
        {"POST", Path("hall", "/route"), R"({"output": "A", "input": 1})", 200, "",
         {"Content-Type: text/plain; charset=utf-8"}},
        {"POST", Path("hall", "/route"), std::string(100'000, ' '), 413, "a request takes up to 64 KiB"},
        {"POST", Path("hall", "/salvo"), R"({"routing": {"A": 1, "Z": 2}})", 400,
         "\"routing\": Z is no output"},
        {"POST", Path("hall", "/salvo"), R"({"routing": {}})", 400, "\"routing\" is an object"},
        {"POST", Path("hall", "/beep"), R"({"on": "yes"})", 400, "\"on\" is"},
        {"POST", Path("hall", "/edid"), R"({"input": 2, "mode": 17})", 400,
         "MODE is an entry 1 ... 16"},
        {"POST", Path("hall", "/edid/copy"), R"({"output": "A", "input": 0})", 400, "\"input\" is"},
        {"PUT", Path("hall", "/names"), R"({"inputs": {"5": "X"}})", 400,
         "\"inputs\": 5 is no input"},
        {"PUT", Path("hall", "/names"), "{\"outputs\": {\"A\": \"a\\u0007b\"}}", 400,
         "\"outputs\": A: the name holds"},
        {"PUT", Path("hall", "/presets/a%2Fb"), "", 400, "a preset's name"},
        {"PUT", Path("hall", "/presets/x"), R"({"routing": {"A": 0}})", 400,
         "\"routing\": output A takes"},
        {"POST", Path("hall", "/presets/none/recall"), "", 404, "no preset named none"},
        {"POST", Path("hall", "/presets/none/rename"), R"({"name": "b"})", 404, "no preset named none"},
        {"POST", Path("nowhere", "/route"), R"({"output": "A", "input": 1})", 404,
         "no switcher named nowhere"},
        {"GET", "/api/v2/switchers", "", 404, "no such page"},
        {"GET", Path("hall", "/routes"), "", 404, "no such request"},
        // A path the API has, asked with a method it does not take.
        {"DELETE", Path("hall", "/route"), "", 405, "this takes POST", {}, "POST"},
        {"GET", Path("hall", "/presets/x"), "", 405, "this takes PUT, DELETE", {}, "PUT, DELETE"},
        {"POST", "/api/v1/switchers", "", 405, "only GET here", {}, "GET"},
        {"PUT", "/style.css", "", 405, "only GET here", {}, "GET"},
        // Another site's page, its name rebound to this machine: no token is asked here.
        {"POST",
         Path("hall", "/route"),
         R"({"output": "A", "input": 1})",
         403,
         "requests from pages of other sites",
         {"Host: " + rebound, "Origin: http://" + rebound}},
        {"GET", Path("hall"), "", 403, "requests from pages of other sites", {"Host: " + rebound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        const HttpResult result =
            Http(server.Host(), server.Port(), c.method, c.path, c.body, c.headers);
        EXPECT_EQ(result.status, c.status) << result.body;
        EXPECT_EQ(result.json.value("error").toString().toStdString().rfind(c.error, 0), 0u)
            << result.body;
        if (c.allow) {
            EXPECT_NE(result.head.find(std::string("Allow: ") + c.allow + "\r"), std::string::npos)
                << result.head;
        }
    }
    // This machine by any of its own names.
    for (const std::string host : {"localhost", "127.0.0.1", "127.5.6.7", "[::1]"})
        EXPECT_EQ(Http(server.Host(), server.Port(), "GET", Path("hall"), "",
                       {"Host: " + host + ":" + std::to_string(server.Port())})
                      .status,
                  200)
            << host;
    // The server goes on after the request past the bound.
    EXPECT_EQ(server.Get(Path("hall")).status, 200);
}

// Pages of other sites are refused unless the configuration lists their origin: a listed
// one's browser asks first (OPTIONS, no token) and then calls with its answers allowed.
TEST_F(TwoSwitchers, OnlyListedOriginsOfOtherSitesMayCallTheApi) {
    server.Stop();
    ASSERT_TRUE(StartServer(0, R"("http": {"cors_origins": ["http://dashboard.lan:8123"]})"))
        << server.Output();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port());
    const HttpResult asked = Http(server.Host(), server.Port(), "OPTIONS", Path("hall", "/route"), "",
                                  {host, "Origin: http://dashboard.lan:8123",
                                   "Access-Control-Request-Method: POST"});
    EXPECT_EQ(asked.status, 200) << asked.head;
    for (const char* header : {"Access-Control-Allow-Origin: http://dashboard.lan:8123\r",
                               "Access-Control-Allow-Methods: GET, POST, PUT, DELETE\r",
                               "Access-Control-Allow-Headers: Authorization, Content-Type\r"})
        EXPECT_NE(asked.head.find(header), std::string::npos) << header << "\n" << asked.head;
    const HttpResult listed = Http(server.Host(), server.Port(), "GET", Path("hall"), "",
                                   {host, "Origin: http://dashboard.lan:8123"});
    EXPECT_EQ(listed.status, 200) << listed.body;
    EXPECT_NE(listed.head.find("Access-Control-Allow-Origin: http://dashboard.lan:8123\r"),
              std::string::npos);
    for (const char* origin : {"http://dashboard.lan:8124", "https://dashboard.lan:8123"}) {
        const HttpResult other = Http(server.Host(), server.Port(), "GET", Path("hall"), "",
                                      {host, std::string("Origin: ") + origin});
        EXPECT_EQ(other.status, 403) << origin;
        EXPECT_EQ(other.head.find("Access-Control-Allow-Origin"), std::string::npos) << origin;
    }
}

// `requests` written on one connection at once, none waiting for an answer: the bodies of
// the answers in the order they came (fewer when the rest did not come within 20 s).
std::vector<std::string> Pipelined(const ServerProcess& server,
                                   const std::vector<std::string>& requests) {
    QTcpSocket socket;
    socket.connectToHost(QString::fromStdString(server.Host()), server.Port());
    // An empty result makes the caller's check of the number of answers fail.
    if (!socket.waitForConnected(5000)) return {};
    std::string all;
    // Joined into a single write, so that later requests can reach the server before it has
    // answered the first.
    for (const std::string& request : requests) all += request;
    socket.write(all.data(), static_cast<qint64>(all.size()));
    std::vector<std::string> bodies;
    std::string answers;
    const std::regex length("[Cc]ontent-[Ll]ength: *([0-9]+)");
    // Each pass either takes one complete answer from the front of the buffer or waits for more
    // bytes. With the blank line found at 80 and a length of 24, an answer is complete once 80 + 4
    // + 24 = 108 bytes are there.
    while (bodies.size() < requests.size()) {
        const std::size_t end = answers.find("\r\n\r\n");
        std::smatch found;
        // The match keeps iterators into this string, so it needs a name and must live as long as
        // found is used. Searching the head alone keeps a later answer's length from being taken
        // for this one's.
        const std::string head = answers.substr(0, end);
        if (end != std::string::npos && std::regex_search(head, found, length) &&
            answers.size() >= end + 4 + std::stoul(found[1])) {
            bodies.push_back(answers.substr(end + 4, std::stoul(found[1])));
            // One read may bring several answers. The loop goes round without reading, since
            // waiting for news while a complete answer is already buffered could use up the whole
            // timeout.
            answers.erase(0, end + 4 + std::stoul(found[1]));
            continue;
        }
        // The 20 s start anew with each wait. A closed connection ends the loop as well, and the
        // bodies collected so far are returned.
        if (!socket.waitForReadyRead(20'000)) break;
        answers += socket.readAll().toStdString();
    }
    return bodies;
}

std::string Request(const ServerProcess& server, const std::string& method,
                    const std::string& path, const std::string& body = "") {
    // The length is sent even when it is 0: on a shared connection it tells the server where this
    // request ends and the next begins.
    return method + " " + path + " HTTP/1.1\r\nHost: " + server.Host() +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Answers on one connection keep the order of its requests, however late the switchers
// answer theirs (HTTP/1.1 pipelining).
TEST_F(TwoSwitchers, PipelinedRequestsAreAnsweredInTheirOrder) {
    for (const char* name : kSwitchers) ASSERT_TRUE(Idle(server.StateWhen(name, Idle))) << name;
    // The first two requests make different switchers act, while the last two have no switching to
    // wait for and would overtake them if answers went out as soon as they were ready.
    const std::vector<std::string> bodies = Pipelined(
        server, {Request(server, "POST", Path("stage", "/route"), R"({"output": "B", "input": 4})"),
                 Request(server, "POST", Path("hall", "/route"), R"({"output": "D", "input": 1})"),
                 Request(server, "GET", Path("hall", "/names")),
                 Request(server, "GET", "/api/v2/switchers")});
    ASSERT_EQ(bodies.size(), 4u);
    // The bodies are compared as text, which works because QJsonObject keeps its keys sorted:
    // input comes before output although the request had them the other way round.
    EXPECT_EQ(bodies[0], R"({"input":4,"output":"B"})");
    EXPECT_EQ(bodies[1], R"({"input":1,"output":"D"})");
    EXPECT_EQ(bodies[2], R"({"inputs":{},"outputs":{}})");
    EXPECT_EQ(bodies[3], R"({"error":"no such page: /api/v2/switchers"})");
}

TEST_F(TwoSwitchers, ACorruptPresetFileIsRefusedWithItsLineAndColumnAndLeftUntouched) {
    server.Stop();
    const std::string corrupt =
        "{\n  \"switchers\": {\n    \"hall\": {\"names\": {\"inputs\": {\"1\": \"Laptop\"}\n";
    // An ofstream creates no folders, so the parent has to exist before the file is written.
    std::filesystem::create_directories(std::filesystem::path(PresetFile()).parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the server starts.
    std::ofstream(PresetFile()) << corrupt;
    ASSERT_TRUE(StartServer()) << server.Output();
    EXPECT_NE(server.Output().find("presets.json: line 4, column 1:"), std::string::npos)
        << server.Output();

    const HttpResult named = server.Put(Path("hall", "/names"), R"({"inputs": {"2": "Camera"}})");
    // The change is refused because saving it would replace a file that could not be read, and
    // with it whatever its owner might still repair.
    EXPECT_EQ(named.status, 409);
    EXPECT_NE(named.json.value("error").toString().toStdString().find("line 4, column 1"),
              std::string::npos)
        << named.body;
    EXPECT_EQ(server.Put(Path("hall", "/presets/x"), R"({"routing": {"A": 1}})").status, 409);
    // Compared after both refused changes, byte for byte, so that neither the start nor a PUT may
    // have rewritten the file.
    EXPECT_EQ(FileText(PresetFile()), corrupt);
    // The switchers are still served.
    EXPECT_EQ(server.Post(Path("hall", "/route"), R"({"output": "B", "input": 4})").status, 200);
}

}  // namespace
}  // namespace mc::test
