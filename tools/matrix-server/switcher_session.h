#pragma once
// One switcher: the program's own pages (a matrix-ctl session) on a thread of their own,
// fed from a queue with one command in flight. The thread keeps the link: it connects,
// reads the switcher back after every connect and every few seconds, and, when the link is
// lost, connects again after 1 s, 2 s, 4 s ... up to 30 s. What it learns goes to the main
// thread as the switcher's state; commands answer there too.

#include <QJsonObject>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server_config.h"
#include "switcher_state.h"

namespace mc::server {

// A command's outcome: its HTTP status and body ({"error": ...} when it failed).
struct Answer {
    int status = 200;
    QJsonObject body;
};

// What a job does on the session's thread, through the pages.
class SessionWork {
public:
    virtual ~SessionWork() = default;
    // A matrix-ctl command ({"route", "3", "C"}) run on the pages: its report's fields, or its
    // failure in the program's words with the status that fits it.
    virtual Answer Command(std::vector<std::string> words,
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
    // thread. False (and nothing queued) when the queue is full.
    bool Queue(Job job, std::function<void(Answer)> done);
    // Any thread: the jobs waiting behind the one in flight.
    int Pending();

    static constexpr int kMaxQueued = 16;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30'000;

private:
    struct Entry {
        Job job;
        std::function<void(Answer)> done;
    };
    class Worker;

    void Run();

    const SwitcherConfig config_;
    const int readbackMs_;
    const ToMain toMain_;
    const StateSink stateSink_;
    const EventSink eventSink_;
    std::mutex mutex_;
    std::deque<Entry> queue_;
    std::atomic<bool> stopping_{false};
    EventLoop* loop_ = nullptr;  // the session's loop, woken from the main thread; under mutex_
    std::thread thread_;
};

// The status of a failure told in the program's words: the link could not be made 503, the
// device did not answer in time 504, anything else the device or the page refused 409.
int FailureStatus(const std::string& failure);

}  // namespace mc::server
