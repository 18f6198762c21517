#include "switcher_session.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "ctl_commands.h"
#include "matrix/output_table.h"
#include "ports.h"

namespace mc::server {

namespace {

// The pages' loop runs at least this often between commands, to see a lost link.
constexpr int kIdleSliceMs = 250;

QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

Answer Failed(int status, const QString& error) {
    return {status, QJsonObject{{"error", error}}};
}

}  // namespace

int FailureStatus(const std::string& failure) {
    if (StartsWith(failure, "Connect to Matrix failed!") || StartsWith(failure, "Open COM failed!"))
        return 503;
    if (StartsWith(failure, "Time out!") || StartsWith(failure, "no answer") ||
        StartsWith(failure, "no outcome"))
        return 504;
    return 409;
}

// The session's thread: the pages, the link's supervision and the state they show.
class SwitcherSession::Worker final : public SessionWork {
public:
    explicit Worker(SwitcherSession& owner) : owner_(owner), session_(nullptr, nullptr) {
        state_.name = owner.config_.name;
        state_.via = owner.config_.via;
    }

    RealEventLoop& Loop() { return session_.Loop(); }

    // Connects when the link is down and its retry is due; reads back after a connect.
    void Supervise() {
        if (session_.LinkHeld()) return;
        if (state_.link == "up") {
            LinkDown("the link was lost");
            nextConnectMs_ = Loop().NowMs();  // at once, then with the backoff
        }
        if (Loop().NowMs() < nextConnectMs_) return;
        session_.BeginCommand(0);
        if (!session_.EnsureLink(owner_.config_.link)) {
            LinkDown(QString::fromStdString(session_.Failure()));
            nextConnectMs_ = Loop().NowMs() + retryMs_;
            retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
            return;
        }
        retryMs_ = kFirstRetryMs;
        state_.link = "up";
        state_.unreachableSince.clear();
        state_.error.clear();
        Seen();
        Publish();
        ReadAll();
    }

    // The periodic read-back of the routing, a front-panel or IR change among it.
    void ReadBackWhenDue() {
        if (owner_.readbackMs_ <= 0 || !session_.LinkHeld() || Loop().NowMs() < nextReadMs_) return;
        ReadRouting();
    }

    // The idle slice, or sooner the retry of a link that is down or the periodic read-back.
    std::int64_t NextWakeMs() {
        std::int64_t next = Loop().NowMs() + kIdleSliceMs;
        if (!session_.LinkHeld()) return std::min(next, nextConnectMs_);
        if (owner_.readbackMs_ > 0) next = std::min(next, nextReadMs_);
        return next;
    }

    void RunJob(Entry& entry) {
        SetBusy(true);
        answered_ = false;
        done_ = std::move(entry.done);
        Answer answer;
        if (!session_.LinkHeld()) {
            answer = Failed(503, state_.error.isEmpty()
                                     ? QStringLiteral("the switcher is not connected yet")
                                     : state_.error);
            if (!state_.unreachableSince.isEmpty())
                answer.body["unreachable_since"] = state_.unreachableSince;
        } else {
            answer = entry.job(*this);
        }
        AnswerNow(answer);
        SetBusy(false);
    }

    // SessionWork
    Answer Command(std::vector<std::string> words,
                   std::map<std::string, std::string> options) override {
        const ctl::CommandRow* row = ctl::FindCommand(words);
        if (!row) return Failed(500, QStringLiteral("no such command"));
        ctl::CtlArgs args;
        args.words.assign(words.begin() + static_cast<std::ptrdiff_t>(row->words.size()),
                          words.end());
        args.options = std::move(options);
        if (const std::string problem = row->check(args); !problem.empty())
            return Failed(400, QString::fromStdString(problem));
        session_.BeginCommand(0);
        ctl::CtlReport report;
        if (!row->run(session_, args, report)) {
            const std::string failure = session_.Failure();
            const int status = FailureStatus(failure);
            if (status == 409) Seen();  // the switcher answered, with a refusal
            if (!session_.LinkHeld()) LinkDown(QString::fromStdString(failure));
            return Failed(status, QString::fromStdString(failure));
        }
        Seen();
        QJsonObject body =
            QJsonDocument::fromJson(QByteArray::fromStdString(report.Json(true))).object();
        body.remove("ok");
        Learn(words.front(), body);
        Publish();
        return {200, body};
    }

    void AnswerNow(Answer answer) override {
        if (answered_ || !done_) return;
        answered_ = true;
        owner_.toMain_([done = done_, answer] { done(answer); });
    }

    void Event(QJsonObject event) override {
        event["switcher"] = owner_.config_.name;
        owner_.toMain_([sink = owner_.eventSink_, event] { sink(event); });
    }

    Answer ReadRouting() override {
        nextReadMs_ = Loop().NowMs() + owner_.readbackMs_;
        return Command({"routing"}, {});
    }

private:
    // Status (inputs, outputs, the device's type and version), the EDID page's lines and the
    // routing: what a switcher just connected is read for.
    void ReadAll() {
        Command({"status"}, {});
        ReadEdidLines();
        ReadRouting();
    }

    void ReadEdidLines() {
        session_.ShowTab(kTabEdid);
        session_.Settle(
            [&] { return !session_.Edid().StatusLine(4).empty() && !session_.Edid().Busy(); },
            3000);
        QJsonObject lines;
        for (int input = 1; input <= matrix::kShownPorts; ++input)
            lines[QString::number(input)] =
                QString::fromStdString(session_.Edid().StatusLine(input));
        state_.edid = lines;
        Publish();
    }

    // What a command that succeeded tells of the switcher.
    void Learn(const std::string& command, const QJsonObject& body) {
        if (command == "routing") {
            const QJsonObject routing = body["routing"].toObject();
            for (int output = 1; output <= static_cast<int>(state_.routing.size()); ++output)
                state_.routing[output - 1] = routing.value(OutputLetter(output)).toInt();
        }
        if (command == "status") {
            state_.device = body["device"];
            state_.inputs = body["inputs"];
            state_.outputs = body["outputs"];
        }
        if (command == "beep") state_.beep = body["beep"];
        if (command == "route")
            if (const std::optional<int> output = OutputPort(body["output"].toString()))
                state_.routing[*output - 1] = body["input"].toInt();
    }

    void Seen() { state_.lastSeen = Now(); }

    void LinkDown(const QString& why) {
        const bool wasDown = state_.link == "down";
        if (wasDown && state_.error == why) return;
        state_.link = "down";
        state_.error = why;
        if (!wasDown) state_.unreachableSince = Now();
        Publish();
    }

    void SetBusy(bool busy) {
        state_.busy = busy;
        Publish();
    }

    void Publish() {
        owner_.toMain_([sink = owner_.stateSink_, state = state_] { sink(state); });
    }

    SwitcherSession& owner_;
    ctl::CtlSession session_;
    SwitcherState state_;
    std::function<void(Answer)> done_;
    bool answered_ = false;
    int retryMs_ = kFirstRetryMs;
    std::int64_t nextConnectMs_ = 0;
    std::int64_t nextReadMs_ = 0;
};

SwitcherSession::SwitcherSession(SwitcherConfig config, int readbackMs, ToMain toMain,
                                 StateSink state, EventSink event)
    : config_(std::move(config)),
      readbackMs_(readbackMs),
      toMain_(std::move(toMain)),
      stateSink_(std::move(state)),
      eventSink_(std::move(event)),
      thread_([this] { Run(); }) {}

SwitcherSession::~SwitcherSession() {
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        if (loop_) loop_->Post(0, 0, 0, 0);
    }
    thread_.join();
}

int SwitcherSession::Pending() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

bool SwitcherSession::Queue(Job job, std::function<void(Answer)> done) {
    std::lock_guard lock(mutex_);
    if (static_cast<int>(queue_.size()) >= kMaxQueued) return false;
    queue_.push_back({std::move(job), std::move(done)});
    if (loop_) loop_->Post(0, 0, 0, 0);  // wakes the loop; a message to no window is dropped
    return true;
}

void SwitcherSession::Run() {
    Worker worker(*this);
    {
        std::lock_guard lock(mutex_);
        loop_ = &worker.Loop();
    }
    while (!stopping_) {
        worker.Supervise();
        worker.ReadBackWhenDue();
        const int waitMs = static_cast<int>(
            std::max<std::int64_t>(worker.NextWakeMs() - worker.Loop().NowMs(), 1));
        worker.Loop().RunUntil([&] { return stopping_ || Pending() > 0; }, waitMs);
        while (!stopping_) {
            Entry entry;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) break;
                entry = std::move(queue_.front());
                queue_.pop_front();
            }
            worker.RunJob(entry);
            worker.Supervise();
        }
    }
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
    for (Entry& entry : queue_)
        toMain_(
            [done = entry.done] { done(Failed(503, QStringLiteral("the server is stopping"))); });
    queue_.clear();
}

}  // namespace mc::server
