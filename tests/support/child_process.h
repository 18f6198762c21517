#pragma once
// A program as a child process of a test or benchmark: started with its standard streams on
// descriptors of the caller's choosing, waited for with a deadline, ended by a signal and then
// SIGKILL, so that no test leaves a process behind or waits on one for ever.

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mc::test {

using Clock = std::chrono::steady_clock;

// What is left until `deadline` in milliseconds, never less than 0: a poll timeout.
int MsLeft(Clock::time_point deadline);

// Appends what `fd` brings until `done` holds, it ends or the deadline passes; false when it
// was the deadline.
bool ReadUntil(int fd, std::string& into, Clock::time_point deadline,
               const std::function<bool()>& done = [] { return false; });

// Appends what each of two pipes brings until both end or the deadline passes; read side by
// side, so that a child filling one of them never stalls while the other is read.
void ReadBothToEnd(int outFd, std::string& out, int errFd, std::string& err, Clock::time_point deadline);

// A pipe whose ends close with it, but for an end taken out of it: one handed to
// ChildProcess::Start, or kept by the caller. Both ends are -1 when the system gives none.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Open() const { return read_ >= 0; }
    int ReadEnd() const { return read_; }
    int WriteEnd() const { return write_; }
    int TakeReadEnd() { return std::exchange(read_, -1); }
    int TakeWriteEnd() { return std::exchange(write_, -1); }
    // The child reads to the end of what was written.
    void CloseWriteEnd();

private:
    int read_ = -1;
    int write_ = -1;
};

// Variables set in the child's environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

// MATRIX_PORT_MAP=`portMap` for the programs of the build, nothing when it is empty.
inline Environment PortMapEnvironment(const std::string& portMap) {
    if (portMap.empty()) return {};
    return {{"MATRIX_PORT_MAP", portMap}};
}

// The child's standard streams; -1 leaves it the caller's own.
struct ChildStreams {
    int in = -1;
    int out = -1;
    int err = -1;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Stops the one started before, if any, then forks and executes `program` (looked up in
    // PATH when it names no folder) with `args` and `env`; a child that cannot execute it
    // exits with 127. The descriptors in `streams` are the child's: the caller's copies are
    // closed here. False when there is no child.
    bool Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams = {},
               const Environment& env = {});

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Its exit code once it has ended within `timeoutMs`; otherwise it is killed. -1 when it
    // did not exit by itself (killed, or ended by a signal) or none runs.
    int Wait(int timeoutMs);
    // `signal`, then Wait(timeoutMs).
    int Stop(int signal = SIGTERM, int timeoutMs = 3000);

private:
    pid_t pid_ = -1;
};

}  // namespace mc::test
