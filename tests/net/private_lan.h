#pragma once
// Runs a piece of a test in a child process inside a network namespace of its own, with a
// LAN made of a veth pair, so that broadcasts stay inside it. The child refuses to run the
// piece unless it can see that it really is in the namespace it made.

#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>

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
        if (::unshare(CLONE_NEWNET) != 0) say("!cannot create a network namespace");
        const char* setup =
            "PATH=/usr/sbin:/sbin:$PATH; ip link set lo up && ip link add v0 type veth peer name "
            "v1 && "
            "ip addr add 10.77.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up && "
            "ip route add default dev v0";
        if (std::system(setup) != 0) say("!cannot set up the namespace's LAN");
        if (NetworkNamespaceId() == outside ||
            InterfaceNames() != std::set<std::string>{"lo", "v0", "v1"})
            say("!refusing to broadcast: not inside the namespace this test made");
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

}  // namespace mc::test
