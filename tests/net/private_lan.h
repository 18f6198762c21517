#pragma once
// Runs a piece of a test in a child process inside a network namespace of its own, with a
// LAN made of a veth pair, so that broadcasts stay inside it. The child refuses to run the
// piece unless it can see that it really is in the namespace it made. A piece that must not
// run in a fork of the test (a Qt program) runs as the test program itself, started anew in
// that child with only the running test selected.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"

extern char** environ;

namespace mc::test {

// A UDP socket bound to all addresses on `port` with address reuse and broadcast, as the
// program binds its search and configuration endpoints; -1 when that fails.
inline int OpenSharedUdp(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct PrivateLanResult {
    bool ran = false;
    std::string output;  // what the piece returned, or why it did not run
};

inline ino_t NetworkNamespaceId() {
    struct stat info {};
    return ::stat("/proc/self/ns/net", &info) == 0 ? info.st_ino : 0;
}

// Interfaces of the calling process's own namespace (sysfs would show the namespace it was
// mounted in).
inline std::set<std::string> InterfaceNames() {
    std::set<std::string> names;
    std::ifstream dev("/proc/self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto first = line.find_first_not_of(' ');
        names.insert(line.substr(first, colon - first));
    }
    return names;
}

inline const std::set<std::string> kPrivateLanInterfaces{"lo", "v0", "v1"};

// In a child just forked: a network namespace of its own with the LAN on v0 (10.77.0.1/24,
// the default route), checked to be the namespace made here and not `outside`. Empty once
// done, else why not.
inline std::string EnterPrivateLan(ino_t outside) {
    if (::unshare(CLONE_NEWNET) != 0) return "cannot create a network namespace";
    const char* setup =
        "PATH=/usr/sbin:/sbin:$PATH; ip link set lo up && ip link add v0 type veth peer name "
        "v1 && "
        "ip addr add 10.77.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up && "
        "ip route add default dev v0";
    if (std::system(setup) != 0) return "cannot set up the namespace's LAN";
    if (NetworkNamespaceId() == outside || InterfaceNames() != kPrivateLanInterfaces)
        return "refusing to broadcast: not inside the namespace this test made";
    return "";
}

inline PrivateLanResult RunInPrivateLan(const std::function<std::string()>& piece) {
    if (::geteuid() != 0) return {false, "needs root to create a network namespace"};
    const ino_t outside = NetworkNamespaceId();
    int out[2];
    if (::pipe(out) != 0) return {false, "no pipe"};
    pid_t child = ::fork();
    if (child < 0) return {false, "no fork"};
    if (child == 0) {
        ::close(out[0]);
        auto say = [&](const std::string& text) {
            [[maybe_unused]] ssize_t n = ::write(out[1], text.data(), text.size());
            ::_exit(0);
        };
        if (const std::string refused = EnterPrivateLan(outside); !refused.empty()) say("!" + refused);
        say(piece());
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, "the namespace's process failed"};
    if (!text.empty() && text[0] == '!') return {false, text.substr(1)};
    return {true, text};
}

// --- the running test, started anew inside a private LAN ------------------------------------

// Set for the test program started inside the LAN; its value is the namespace outside.
inline constexpr char kInsideLanVariable[] = "MC_TEST_INSIDE_PRIVATE_LAN";

// True in the test program RunThisTestInPrivateLan started.
inline bool IsInsidePart() { return std::getenv(kInsideLanVariable) != nullptr; }

// The inside part's own check, before it broadcasts: a namespace other than the one it was
// started from, holding the LAN and nothing else.
inline bool InTheLanMadeForIt() {
    const char* outside = std::getenv(kInsideLanVariable);
    return outside != nullptr && std::to_string(NetworkNamespaceId()) != outside &&
           InterfaceNames() == kPrivateLanInterfaces;
}

struct PrivateLanRun {
    bool ran = false;  // false: no LAN could be made, and output says why
    bool passed = false;
    std::string output;  // the inside part's stdout and stderr
};

// Starts this test program anew inside a private LAN with only the running test selected, and
// waits (at most `timeoutMs`) for it to end. There IsInsidePart() is true. The child only makes
// the LAN and starts the program, so nothing of this process's Qt runs in the fork.
inline PrivateLanRun RunThisTestInPrivateLan(int timeoutMs = 60'000) {
    if (::geteuid() != 0) return {false, false, "needs root to create a network namespace"};
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const ino_t outside = NetworkNamespaceId();
    // Everything the child needs is made before the fork.
    std::vector<std::string> args{"/proc/self/exe",
                                  std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()};
    std::vector<std::string> environment{std::string(kInsideLanVariable) + "=" + std::to_string(outside)};
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : environment) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    // The refusal pipe closes unread when the program starts.
    int refusal[2], out[2];
    if (::pipe2(refusal, O_CLOEXEC) != 0) return {false, false, "no pipe"};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(refusal[0]);
        ::close(refusal[1]);
        return {false, false, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        for (int fd : {refusal[0], refusal[1], out[0], out[1]}) ::close(fd);
        return {false, false, "no fork"};
    }
    if (child == 0) {
        std::string why = EnterPrivateLan(outside);
        if (why.empty() && ::dup2(out[1], STDOUT_FILENO) >= 0 && ::dup2(out[1], STDERR_FILENO) >= 0)
            ::execve(argv[0], argv.data(), envp.data());
        if (why.empty()) why = "cannot start the test program inside the namespace";
        [[maybe_unused]] ssize_t n = ::write(refusal[1], why.data(), why.size());
        ::_exit(1);
    }
    ::close(refusal[1]);
    ::close(out[1]);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    PrivateLanRun run;
    std::string why;
    bool ended = ReadUntil(refusal[0], why, deadline);
    run.ran = why.empty();
    ended = ended && ReadUntil(out[0], run.output, deadline);
    if (!ended) ::kill(child, SIGKILL);
    ::close(refusal[0]);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!run.ran) run.output = why;
    run.passed = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                 run.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    if (!ended) run.output += "\n(ended after " + std::to_string(timeoutMs) + " ms)";
    return run;
}

}  // namespace mc::test
