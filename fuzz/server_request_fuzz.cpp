// matrix-server's request bodies and JSON files: whatever the bytes, a body is either refused
// with a reason or makes a job, and only from values the switcher has (outputs A ... D,
// inputs 1 ... 4); a text that does not parse is refused with a line and column inside it;
// the active preset is one whose every output the routing shows.

#include <QJsonArray>
#include <QRegularExpression>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "json_file.h"
#include "switcher_board.h"
#include "switcher_jobs.h"

namespace {

using namespace mc::server;

bool IsOutput(const QJsonValue& value) {
    const QString text = value.toString();
    return text.size() == 1 && text[0] >= 'A' && text[0] <= 'D';
}

bool IsInput(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() >= 1 && value.toDouble() <= 4;
}

void CheckParseError(const QByteArray& text, const QString& error) {
    static const QRegularExpression at("^fuzz: line ([0-9]+), column ([0-9]+): ");
    const QRegularExpressionMatch match = at.match(error);
    FUZZ_CHECK(match.hasMatch());
    FUZZ_CHECK(match.captured(1).toLongLong() <= text.count('\n') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const JsonRead read = ParseJson(text, "fuzz");
    if (!read.object) {
        CheckParseError(text, read.error);
        return 0;
    }
    const QJsonObject& body = *read.object;
    for (const CheckedJob& checked :
         {RouteJob(body), SalvoJob(body), BeepJob(body), EdidSetJob(body), EdidCopyJob(body)})
        FUZZ_CHECK(checked.error.isEmpty() == static_cast<bool>(checked.job));
    if (RouteJob(body).error.isEmpty())
        FUZZ_CHECK(IsOutput(body.value("output")) && IsInput(body.value("input")));
    if (CheckRouting(body.value("routing")).isEmpty()) {
        const QJsonObject routing = body.value("routing").toObject();
        FUZZ_CHECK(!routing.isEmpty() && routing.size() <= 4);
        for (auto it = routing.begin(); it != routing.end(); ++it)
            FUZZ_CHECK(IsOutput(it.key()) && IsInput(it.value()));
    }
    // The body's "presets" against its "routing", as the board reads them.
    const QJsonObject presets = body.value("presets").toObject();
    const QJsonObject routing = body.value("routing").toObject();
    const QJsonValue active = ActivePreset(presets, routing);
    if (!active.isNull()) {
        const QJsonObject wanted =
            presets.value(active.toString()).toObject().value("routing").toObject();
        FUZZ_CHECK(!wanted.isEmpty());
        for (auto it = wanted.begin(); it != wanted.end(); ++it)
            FUZZ_CHECK(routing.value(it.key()) == it.value());
    }
    return 0;
}
