#include "switcher_jobs.h"

#include <QJsonArray>
#include <string>

#include "matrix/matrix_ids.h"
#include "ports.h"

namespace mc::server {

namespace {

std::optional<std::string> Output(const QJsonValue& value) {
    if (!OutputPort(value.toString())) return std::nullopt;
    return value.toString().toStdString();
}

// Takes whole JSON numbers only: 3 and 3.0 pass, 2.5 fails because the cast gives 2, and the text
// "3" fails isDouble(). The range is tested before the cast, which is undefined for a double that
// does not fit an int.
std::optional<int> Input(const QJsonValue& value) {
    const double number = value.toDouble(0);
    if (value.isDouble() && number >= 1 && number <= matrix::kShownPorts &&
        number == static_cast<int>(number))
        return static_cast<int>(number);
    return std::nullopt;
}

// 1 ... 4 or "all".
std::optional<std::string> InputOrAll(const QJsonValue& value) {
    // A text other than "all" goes on to Input(), which takes no text, so "2" in quotes is
    // refused.
    if (value.toString() == "all") return std::string("all");
    if (const std::optional<int> input = Input(value)) return std::to_string(*input);
    return std::nullopt;
}

using Routes = std::vector<std::pair<std::string, int>>;

// The outputs of a routing checked by CheckRouting, A first.
Routes RoutesOf(const QJsonObject& routing) {
    Routes routes;
    for (auto it = routing.begin(); it != routing.end(); ++it)
        routes.emplace_back(it.key().toStdString(), it.value().toInt());
    return routes;  // QJsonObject keeps its keys sorted
}

// One switch after the other, each told as a step; the first that fails ends the salvo and
// is named. The routing is read back at the end unless the switcher stopped answering.
Job Salvo(Routes routes, QString preset) {
    return [routes = std::move(routes), preset](SessionWork& work) {
        QJsonArray done;
        const int count = static_cast<int>(routes.size());
        for (int i = 0; i < count; ++i) {
            const auto& [output, input] = routes[static_cast<std::size_t>(i)];
            const Answer step = work.Command({"route", std::to_string(input), output});
            const bool ok = step.status == 200;
            QJsonObject event{{"type", "salvo"}, {"step", i + 1},
                              {"of", count},     {"output", QString::fromStdString(output)},
                              {"input", input},  {"ok", ok}};
            if (!preset.isEmpty()) event["preset"] = preset;
            if (!ok) event["error"] = step.body.value("error");
            work.Event(event);
            if (!ok) {
                QJsonObject body = step.body;
                body["error"] = "output " + QString::fromStdString(output) + ": " +
                                step.body.value("error").toString();
                body["failed_output"] = QString::fromStdString(output);
                body["done"] = done;
                const Answer failed{step.status, body, step.outcome};
                work.AnswerNow(failed);
                // The switcher answered with a refusal: what it routes now is worth reading.
                if (step.outcome == driver::OutcomeKind::Refused ||
                    step.outcome == driver::OutcomeKind::Standby)
                    work.ReadRouting();
                return failed;
            }
            done.append(QJsonObject{{"output", QString::fromStdString(output)}, {"input", input}});
        }
        const Answer answer{200, QJsonObject{{"done", done}}};
        work.AnswerNow(answer);
        work.ReadRouting();
        return answer;
    };
}

CheckedJob Wrong(QString error) {
    return {Job{}, std::move(error)};
}

}  // namespace

int ClientWaitMs(const QByteArray& prefer) {
    constexpr int kLongestWaitSeconds = 3600;
    for (const QByteArray& part : prefer.split(',')) {
        const QByteArray preference = part.trimmed();
        if (!preference.toLower().startsWith("wait=")) continue;
        bool number = false;
        const int seconds = preference.mid(5).trimmed().toInt(&number);
        if (number && seconds >= 1 && seconds <= kLongestWaitSeconds) return seconds * 1000;
    }
    return 0;
}

QString CheckRouting(const QJsonValue& value) {
    const QJsonObject routing = value.toObject();
    if (!value.isObject() || routing.isEmpty())
        return "\"routing\" is an object of outputs \"A\" ... \"D\", each an input 1 ... 4";
    for (auto it = routing.begin(); it != routing.end(); ++it) {
        if (!Output(it.key()))
            return "\"routing\": " + it.key() + " is no output; outputs are \"A\" ... \"D\"";
        if (!Input(it.value()))
            return "\"routing\": output " + it.key() + " takes an input 1 ... 4";
    }
    return {};
}

CheckedJob RouteJob(const QJsonObject& body) {
    const std::optional<std::string> output = Output(body.value("output"));
    const std::optional<int> input = Input(body.value("input"));
    if (!output) return Wrong("\"output\" is \"A\" ... \"D\"");
    if (!input) return Wrong("\"input\" is a number 1 ... 4");
    return {[words = std::vector<std::string>{"route", std::to_string(*input), *output}](
                SessionWork& work) { return work.Answering(words); },
            {}};
}

CheckedJob SalvoJob(const QJsonObject& body) {
    if (QString problem = CheckRouting(body.value("routing")); !problem.isEmpty())
        return Wrong(problem);
    return {Salvo(RoutesOf(body.value("routing").toObject()), {}), {}};
}

// Does not check the routing itself: it must be one that CheckRouting() accepts, since toInt()
// would turn a value that is no number into input 0.
Job RecallJob(const QString& preset, const QJsonObject& routing) {
    return Salvo(RoutesOf(routing), preset);
}

Job ReadBackJob() {
    return [](SessionWork& work) {
        // A failed status ends the job with that failure. Otherwise the answer is the routing's
        // alone; the status fields reach the published state through the session.
        if (Answer status = work.Command({"status"}); status.status != 200) return status;
        return work.ReadRouting();
    };
}

CheckedJob BeepJob(const QJsonObject& body) {
    if (!body.value("on").isBool()) return Wrong("\"on\" is true or false");
    const std::string on = body.value("on").toBool() ? "on" : "off";
    return {[on](SessionWork& work) { return work.Answering({"beep", on}); }, {}};
}

CheckedJob EdidSetJob(const QJsonObject& body) {
    const std::optional<std::string> input = InputOrAll(body.value("input"));
    const QJsonValue mode = body.value("mode");
    if (!input) return Wrong("\"input\" is a number 1 ... 4 or \"all\"");
    if (!mode.isString() && !mode.isDouble())
        return Wrong("\"mode\" is the mode list's entry: 1 ... 16 or its text");
    const std::string modeText =
        mode.isString() ? mode.toString().toStdString() : std::to_string(mode.toInt());
    return {[input = *input, modeText](SessionWork& work) {
                return work.Answering({"edid", "set", modeText}, {{"--input", input}});
            },
            {}};
}

CheckedJob EdidCopyJob(const QJsonObject& body) {
    const std::optional<std::string> output = Output(body.value("output"));
    const std::optional<std::string> input = InputOrAll(body.value("input"));
    if (!output) return Wrong("\"output\" is \"A\" ... \"D\"");
    if (!input) return Wrong("\"input\" is a number 1 ... 4 or \"all\"");
    return {[output = *output, input = *input](SessionWork& work) {
                return work.Answering({"edid", "copy"}, {{"--output", output}, {"--input", input}});
            },
            {}};
}

}  // namespace mc::server
