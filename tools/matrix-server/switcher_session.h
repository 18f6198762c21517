#pragma once
// One switcher: the program's own pages (the headless driver) on a thread of their own, fed
// from a queue with one command in flight. The thread keeps the link: it connects, reads the
// switcher back after every connect and every few seconds, and, when the link is lost,
// connects again after 1 s, 2 s, 4 s ... up to 30 s. A read-back gives way to a request that
// comes meanwhile. What it learns goes to the main thread as the switcher's state; commands
// answer there too. Stop answers everything in flight or queued at once and ends the waits
// of the command in flight.

#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <optional>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/outcome.h"
#include "server_config.h"
#include "switcher_state.h"

namespace mc::driver {
class Driver;
}

namespace mc::server {

// A command's outcome: its HTTP status and body ({"error": ...} when it failed), and the
// driver's outcome it stands for.
struct Answer {
    int status = 200;
    QJsonObject body;
    driver::OutcomeKind outcome = driver::OutcomeKind::Done;
};

// The answer for a driver's outcome: its status from the one table (StatusOf), the error
// text beside it.
Answer AnswerOf(driver::OutcomeKind outcome, const QString& error);
// The HTTP status of each outcome of the driver.
int StatusOf(driver::OutcomeKind outcome);

// What a job does on the session's thread, through the pages.
class SessionWork {
public:
    virtual ~SessionWork() = default;
    // A matrix-ctl command ({"route", "3", "C"}) run on the pages: its report's fields, or its
    // failure in the program's words with the status of its outcome.
    virtual Answer Command(std::vector<std::string> words,
                           std::map<std::string, std::string> options = {}) = 0;
    // As Command, for the command whose outcome is the job's answer: a failure the page's
    // notice tells ("Time out!", "Matrix is in standby mode!") is answered as the notice
    // opens, not once its time on screen is over.
    virtual Answer Answering(std::vector<std::string> words,
                             std::map<std::string, std::string> options = {}) = 0;
    // The job's answer, given before the job ends (the read-back after a preset runs on).
    virtual void AnswerNow(Answer answer) = 0;
    // An event for the live stream: a preset's progress.
    virtual void Event(QJsonObject event) = 0;
    // Reads the routing back and publishes it.
    virtual Answer ReadRouting() = 0;
};

using Job = std::function<Answer(SessionWork& work)>;

class SwitcherSession {
public:
    // Runs `task` on the main thread.
    using ToMain = std::function<void(std::function<void()> task)>;
    // Main thread: the switcher's state changed, or an event happened.
    using StateSink = std::function<void(const SwitcherState& state)>;
    using EventSink = std::function<void(const QJsonObject& event)>;

    SwitcherSession(SwitcherConfig config, int readbackMs, ToMain toMain, StateSink state,
                    EventSink event);
    ~SwitcherSession();
    SwitcherSession(const SwitcherSession&) = delete;
    SwitcherSession& operator=(const SwitcherSession&) = delete;

    const SwitcherConfig& Config() const { return config_; }

    // Main thread. Queues `job` behind those before it; `done` gets its answer on the main
    // thread, by `waitMs` (0: the job's own time) whatever the job does: 504 when it is
    // still queued or running then. False (and nothing queued) when the queue is full.
    // While stopping, `done` is answered 503 at once.
    bool Queue(Job job, std::function<void(Answer)> done, int waitMs = 0);
    // Any thread: the jobs waiting behind the one in flight.
    int Pending();
    // Main thread: the job in flight and every queued one are answered 503 "server is
    // stopping" now, and the driver's waits end within one turn of its loop. The thread is
    // joined by the destructor.
    void Stop();

    static constexpr int kMaxQueued = 16;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30'000;

private:
    // A job's answer, given once on the main thread: by the job, or by Stop before it.
    struct Reply {
        std::function<void(Answer)> done;
        bool given = false;
        void Give(const Answer& answer);
    };
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Job job;
        std::shared_ptr<Reply> reply;
        std::optional<Clock::time_point> deadline;  // the client's wait
        int waitMs = 0;
    };
    class Worker;

    void Run();
    // A request came: a read-back in flight gives way to it.
    void YieldReadBack();

    const SwitcherConfig config_;
    const int readbackMs_;
    const ToMain toMain_;
    const StateSink stateSink_;
    const EventSink eventSink_;
    std::mutex mutex_;
    std::deque<Entry> queue_;
    std::shared_ptr<Reply> inFlight_;        // under mutex_
    bool readingBack_ = false;               // under mutex_: a read-back of the thread's own runs
    std::atomic<bool> stopping_{false};
    driver::Driver* driver_ = nullptr;  // the session's pages, stopped from the main thread; under mutex_
    std::thread thread_;
};

}  // namespace mc::server
