#include "switcher_session.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>

#include "ctl_commands.h"
#include "driver/real_session.h"
#include "matrix/output_table.h"
#include "ports.h"

namespace mc::server {

namespace {

using driver::OutcomeKind;

// The pages' loop runs at least this often between commands, to see a lost link.
constexpr int kIdleSliceMs = 250;

// The HTTP status of each outcome of the driver, in one place: the link could not be made,
// went, or the server stops 503; the device did not answer in time 504; the page or the
// device refused (standby among it) 409.
struct OutcomeStatus {
    OutcomeKind outcome;
    int status;
};
constexpr OutcomeStatus kOutcomeStatus[] = {
    {OutcomeKind::Done, 200},     {OutcomeKind::Refused, 409},  {OutcomeKind::Standby, 409},
    {OutcomeKind::TimedOut, 504}, {OutcomeKind::NoLink, 503},   {OutcomeKind::LinkLost, 503},
    {OutcomeKind::Stopped, 503},
};

const QString kStopping = QStringLiteral("server is stopping");

QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

bool LinkIs(const SwitcherState& state, const char* link) {
    return state.link == QLatin1String(link);
}

// The client's wait ran out before the job's outcome.
Answer ClientWaitRanOut(int waitMs) {
    return AnswerOf(OutcomeKind::TimedOut,
                    QStringLiteral("no outcome within %1 s (Prefer: wait=%1)").arg(waitMs / 1000));
}

Answer Failed(int status, const QString& error) {
    return {status, QJsonObject{{"error", error}}, OutcomeKind::Refused};
}

}  // namespace

int StatusOf(OutcomeKind outcome) {
    for (const OutcomeStatus& row : kOutcomeStatus)
        if (row.outcome == outcome) return row.status;
    return 500;
}

Answer AnswerOf(OutcomeKind outcome, const QString& error) {
    QJsonObject body{{"error", error}, {"outcome", QString::fromUtf8(driver::KindName(outcome).data())}};
    return {StatusOf(outcome), body, outcome};
}

void SwitcherSession::Reply::Give(const Answer& answer) {
    if (given || !done) return;
    given = true;
    done(answer);
}

// The session's thread: the pages, the link's supervision and the state they show.
class SwitcherSession::Worker final : public SessionWork {
public:
    explicit Worker(SwitcherSession& owner)
        : owner_(owner), session_(driver::NoticeWait::AsInWindow), pages_(session_.Pages()) {
        state_.name = owner.config_.name;
        state_.via = owner.config_.via;
    }

    driver::Driver& Pages() { return pages_; }
    PollEventLoop& Loop() { return pages_.Loop(); }

    // Connects when the link is down and its retry is due; reads back after a connect.
    void Supervise() {
        if (pages_.LinkHeld()) return;
        if (!LinkIs(state_, "down") && !LinkIs(state_, "connecting")) {
            LinkDown("the link was lost");
            nextConnectMs_ = Loop().NowMs();  // at once, then with the backoff
        }
        if (Loop().NowMs() < nextConnectMs_) return;
        pages_.BeginCommand(0);
        if (!pages_.EnsureLink(owner_.config_.link)) {
            if (pages_.Result().kind == OutcomeKind::Stopped) return;
            LinkDown(QString::fromStdString(pages_.Failure()));
            nextConnectMs_ = Loop().NowMs() + retryMs_;
            retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
            return;
        }
        retryMs_ = kFirstRetryMs;
        state_.unreachableSince.clear();
        state_.error.clear();
        // A switcher that takes the connection and answers nothing is no switcher up.
        if (pages_.GeneralAnswered()) Answered();
        else SetLink("silent");
        readAllDue_ = true;
    }

    // The read-back after a connect, then the periodic one of the routing (a front-panel or
    // IR change among it). Either gives way to a request that comes while it runs. A silent
    // switcher is not read back: its page would wait out every query's time-out, and a
    // request behind it with them; the first command it answers brings it up and read.
    void ReadBackWhenDue() {
        if (!pages_.LinkHeld() || owner_.Pending() > 0 || !LinkIs(state_, "up")) return;
        if (readAllDue_) {
            ReadingBack reading(owner_);
            // Read again once the requests that stopped it are done; a switcher that does
            // not answer is read at the next connect.
            readAllDue_ = !ReadAll() && pages_.Result().kind == OutcomeKind::Stopped;
            return;
        }
        if (owner_.readbackMs_ <= 0 || Loop().NowMs() < nextReadMs_) return;
        ReadingBack reading(owner_);
        ReadRouting();
    }

    // The idle slice, or sooner the retry of a link that is down or the periodic read-back.
    std::int64_t NextWakeMs() {
        std::int64_t next = Loop().NowMs() + kIdleSliceMs;
        if (!pages_.LinkHeld()) return std::min(next, nextConnectMs_);
        if (owner_.readbackMs_ > 0) next = std::min(next, nextReadMs_);
        return next;
    }

    void RunJob(Entry& entry) {
        // Answered already when the client's wait ran out in the queue.
        if (entry.deadline && Clock::now() >= *entry.deadline) return;
        SetBusy(true);
        reply_ = entry.reply;
        deadline_ = entry.deadline;
        waitMs_ = entry.waitMs;
        Answer answer;
        if (!pages_.LinkHeld()) {
            answer = AnswerOf(OutcomeKind::NoLink, state_.error.isEmpty()
                                                       ? QStringLiteral("the switcher is not connected yet")
                                                       : state_.error);
            if (!state_.unreachableSince.isEmpty())
                answer.body["unreachable_since"] = state_.unreachableSince;
        } else {
            answer = entry.job(*this);
        }
        AnswerNow(answer);
        reply_.reset();
        deadline_.reset();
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
        pages_.BeginCommand(CommandBoundMs());
        ctl::CtlReport report;
        if (!row->run(pages_, args, report)) {
            const driver::Outcome outcome = pages_.Result();
            const QString failure = QString::fromStdString(outcome.Text());
            if (outcome.kind == OutcomeKind::Stopped) return AnswerOf(outcome.kind, failure);
            if (pages_.OverTime()) return ClientWaitRanOut(waitMs_);
            if (!pages_.LinkHeld()) LinkDown(failure);
            else if (outcome.kind == OutcomeKind::TimedOut && !pages_.DeviceAnswered()) SetLink("silent");
            return AnswerOf(outcome.kind, failure);
        }
        QJsonObject body =
            QJsonDocument::fromJson(QByteArray::fromStdString(report.Json(true))).object();
        body.remove("ok");
        Learn(words.front(), body);
        Answered();  // told with what was learnt, last_seen at every reply
        return {200, body};
    }

    Answer Answering(std::vector<std::string> words,
                     std::map<std::string, std::string> options) override {
        // A refusal may be a page's word of success until the command has read it.
        pages_.SetNoticeListener([this](const driver::Outcome& outcome) {
            if (outcome.kind != OutcomeKind::Refused)
                AnswerNow(AnswerOf(outcome.kind, QString::fromStdString(outcome.Text())));
        });
        Answer answer = Command(std::move(words), std::move(options));
        pages_.SetNoticeListener(nullptr);
        return answer;
    }

    void AnswerNow(Answer answer) override {
        if (!reply_) return;
        owner_.toMain_([reply = reply_, answer] { reply->Give(answer); });
        reply_.reset();
    }

    void Event(QJsonObject event) override {
        event["switcher"] = owner_.config_.name;
        owner_.toMain_([sink = owner_.eventSink_, event] { sink(event); });
    }

    Answer ReadRouting() override {
        // Set before the command runs, so a failed read waits a full period too instead of being
        // repeated at each pass. A read-back made by a job also puts off the periodic one.
        nextReadMs_ = Loop().NowMs() + owner_.readbackMs_;
        return Command({"routing"}, {});
    }

private:
    // What is left of the client's wait for the job in flight; 0: no bound but the command's.
    int CommandBoundMs() const {
        if (!deadline_) return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    }

    // While the thread reads back of its own accord, a request that comes stops it.
    class ReadingBack {
    public:
        explicit ReadingBack(SwitcherSession& owner) : owner_(owner) {
            std::lock_guard lock(owner_.mutex_);
            owner_.readingBack_ = true;
        }
        ~ReadingBack() {
            std::lock_guard lock(owner_.mutex_);
            owner_.readingBack_ = false;
        }

    private:
        SwitcherSession& owner_;
    };

    // Status (inputs, outputs, the device's type and version), the EDID page's lines and the
    // routing: what a switcher just connected is read for. False when it gave way or failed
    // before the end.
    bool ReadAll() {
        if (Command({"status"}, {}).status != 200) return false;
        if (!ReadEdidLines()) return false;
        return ReadRouting().status == 200;
    }

    bool ReadEdidLines() {
        pages_.BeginCommand(0);
        if (!pages_.ShowTab(kTabEdid)) return false;
        pages_.Settle(
            [&] { return !pages_.Edid().StatusLine(4).empty() && !pages_.Edid().Busy(); },
            3000);
        if (pages_.Ended()) return false;
        QJsonObject lines;
        for (int input = 1; input <= matrix::kShownPorts; ++input)
            lines[QString::number(input)] =
                QString::fromStdString(pages_.Edid().StatusLine(input));
        state_.edid = lines;
        Publish();
        return true;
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

    void SetLink(const char* link) {
        state_.link = link;
        Publish();
    }

    // The switcher answered: the link is up, and a switcher silent until now is read. Told
    // at every answer, so last_seen moves with the read-backs too.
    void Answered() {
        if (LinkIs(state_, "silent")) readAllDue_ = true;
        state_.lastSeen = Now();
        SetLink("up");
    }

    void LinkDown(const QString& why) {
        const bool wasDown = LinkIs(state_, "down");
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
    driver::RealSession session_;
    driver::Driver& pages_;
    SwitcherState state_;
    std::shared_ptr<Reply> reply_;
    std::optional<Clock::time_point> deadline_;  // the client's wait for the job in flight
    int waitMs_ = 0;
    bool readAllDue_ = false;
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
        if (driver_) driver_->RequestStop();
    }
    thread_.join();
}

int SwitcherSession::Pending() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

bool SwitcherSession::Queue(Job job, std::function<void(Answer)> done, int waitMs) {
    auto reply = std::make_shared<Reply>(Reply{std::move(done)});
    if (stopping_) {
        reply->Give(AnswerOf(OutcomeKind::Stopped, kStopping));
        return true;
    }
    std::lock_guard lock(mutex_);
    if (static_cast<int>(queue_.size()) >= kMaxQueued) return false;
    std::optional<Clock::time_point> deadline;
    if (waitMs > 0) {
        deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        // The answer leaves by the client's time; the job in flight ends its waits by it too.
        QTimer::singleShot(waitMs, [reply, waitMs] { reply->Give(ClientWaitRanOut(waitMs)); });
    }
    queue_.push_back({std::move(job), std::move(reply), deadline, waitMs});
    if (!driver_) return true;
    // A read-back of the thread's own gives way; else the loop is woken (a message to no
    // window is dropped).
    if (readingBack_) driver_->StopCommand();
    else driver_->Loop().Post(0, 0, 0, 0);
    return true;
}

void SwitcherSession::Stop() {
    std::deque<Entry> queued;
    std::shared_ptr<Reply> inFlight;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (driver_) driver_->RequestStop();
        queued.swap(queue_);
        inFlight = inFlight_;
    }
    const Answer stopping = AnswerOf(OutcomeKind::Stopped, kStopping);
    if (inFlight) inFlight->Give(stopping);
    for (Entry& entry : queued) entry.reply->Give(stopping);
}

void SwitcherSession::Run() {
    Worker worker(*this);
    {
        std::lock_guard lock(mutex_);
        driver_ = &worker.Pages();
        if (stopping_) driver_->RequestStop();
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
                inFlight_ = entry.reply;
            }
            worker.RunJob(entry);
            {
                std::lock_guard lock(mutex_);
                inFlight_.reset();
            }
            worker.Supervise();
        }
    }
    std::lock_guard lock(mutex_);
    driver_ = nullptr;
    for (Entry& entry : queue_)
        toMain_([reply = entry.reply] { reply->Give(AnswerOf(OutcomeKind::Stopped, kStopping)); });
    queue_.clear();
}

}  // namespace mc::server
