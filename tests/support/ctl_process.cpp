#include "support/ctl_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/child_exec.h"

namespace mc::test {

namespace {

using Clock = std::chrono::steady_clock;

void Drain(int fd, std::string& into) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

CtlExit RunCtl(const std::vector<std::string>& args, const std::string& portMap, int timeoutMs,
               const std::string& input) {
    CtlExit result;
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ExecProgram(MATRIX_CTL_PATH, args, portMap);
    }
    ::close(in[0]);
    // A session's commands fit the pipe: written whole before the child is waited for.
    for (std::size_t sent = 0; sent < input.size();) {
        const ssize_t n = ::write(in[1], input.data() + sent, input.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        ::poll(fds, 2, 50);
        Drain(out[0], result.out);
        Drain(err[0], result.err);
    }
    Drain(out[0], result.out);
    Drain(err[0], result.err);
    ::close(out[0]);
    ::close(err[0]);
    if (status != -1 && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    return result;
}

}  // namespace mc::test
