#pragma once
// The simulator's one thread: poll() on the links' descriptors and a queue of actions due
// at a time on the steady clock, in microseconds so that serial bytes can be paced finer
// than a millisecond. Actions due at the same time run in the order they were queued.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace mc::simprog {

class PollLoop {
public:
    using Action = std::function<void()>;

    PollLoop() : start_(std::chrono::steady_clock::now()) {}

    std::int64_t NowUs() const;

    // `onReadable` runs while `fd` has data (or an error) to read. Returns a watch id.
    int Watch(int fd, Action onReadable);
    void Unwatch(int watchId);

    void At(std::int64_t dueUs, Action action) { timers_.emplace(dueUs, std::move(action)); }
    void AfterMs(int ms, Action action) { At(NowUs() + std::int64_t{ms} * 1000, std::move(action)); }

    // Runs until Stop; returns its code.
    int Run();
    void Stop(int code) {
        stopped_ = true;
        code_ = code;
    }

private:
    void RunDueTimers();

    struct Watched {
        int fd;
        Action onReadable;
    };

    const std::chrono::steady_clock::time_point start_;
    std::map<int, Watched> watches_;
    int nextWatchId_ = 1;
    std::multimap<std::int64_t, Action> timers_;
    bool stopped_ = false;
    int code_ = 0;
};

}  // namespace mc::simprog
