#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace mc::test {

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

namespace {

// Appends one read of `fd`; false once it has ended.
bool ReadOnce(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

}  // namespace

bool ReadUntil(int fd, std::string& into, Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(deadline)) != 1) return false;
        if (!ReadOnce(fd, into)) return true;
    }
    return true;
}

void ReadBothToEnd(int outFd, std::string& out, int errFd, std::string& err, Clock::time_point deadline) {
    // A negative descriptor is one poll passes over: the pipe that has ended.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, MsLeft(deadline)) <= 0) return;
        for (int i = 0; i < 2; ++i)
            if (fds[i].revents != 0 && !ReadOnce(fds[i].fd, *into[i])) fds[i].fd = -1;
    }
}

Pipe::Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    read_ = ends[0];
    write_ = ends[1];
}

Pipe::~Pipe() {
    if (read_ >= 0) ::close(read_);
    CloseWriteEnd();
}

void Pipe::CloseWriteEnd() {
    if (write_ >= 0) ::close(std::exchange(write_, -1));
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams,
                         const Environment& env) {
    Stop();
    // Everything the child needs is made before the fork: in a test with threads, another
    // thread may hold the allocator's lock at that moment, and the child has only this one.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto overridden = [&](const auto& variable) { return entry.rfind(variable.first + "=", 0) == 0; };
        if (std::none_of(env.begin(), env.end(), overridden)) environment.push_back(entry);
    }
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (std::string& e : environment) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int ours[] = {streams.in, streams.out, streams.err};

    pid_ = ::fork();
    if (pid_ == 0) {
        for (int stream = 0; stream < 3; ++stream)
            if (ours[stream] >= 0) ::dup2(ours[stream], stream);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // One descriptor may stand for two streams (stdout and stderr in one file): closed once.
    for (int stream = 0; stream < 3; ++stream)
        if (ours[stream] >= 0 && std::find(ours, ours + stream, ours[stream]) == ours + stream) ::close(ours[stream]);
    return pid_ > 0;
}

int ChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0) {
        if (MsLeft(deadline) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        ::poll(nullptr, 0, 5);
    }
    pid_ = -1;
    // An error of waitpid itself is no exit code either.
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::Stop(int signal, int timeoutMs) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return Wait(timeoutMs);
}

}  // namespace mc::test
