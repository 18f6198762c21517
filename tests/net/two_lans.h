#pragma once
// Runs a piece of a test inside a network namespace of its own that sits on two LANs, each a
// veth pair whose far end lies in a namespace of one answering switcher: 10.77.0.1/24 on v0
// (the default route, where 255.255.255.255 leaves) with a switcher at 10.77.0.2, and
// 10.78.0.1/24 on w0 with one at 10.78.0.2. The switchers answer the search "a" on UDP
// 30600 straight to the sender, as a device does. Nothing leaves the namespaces made here.

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <string>
#include <vector>

#include "private_lan.h"
#include "sim/discovery_reply.h"

namespace mc::test {

struct LanSwitcher {
    const char* link;     // the far end of the veth pair
    const char* address;  // with its prefix
    std::array<std::uint8_t, 6> mac;
    std::array<std::uint8_t, 4> ip;
};

inline const std::vector<LanSwitcher> kTwoLanSwitchers{
    {"v1", "10.77.0.2/24", {0x02, 0x00, 0x5E, 0x00, 0x77, 0x02}, {10, 77, 0, 2}},
    {"w1", "10.78.0.2/24", {0x02, 0x00, 0x5E, 0x00, 0x78, 0x02}, {10, 78, 0, 2}},
};

namespace two_lans {

// In the switcher's own namespace: answers every "a" until killed.
[[noreturn]] inline void Answer(const LanSwitcher& s, int readyFd) {
    const int fd = OpenSharedUdp(kDiscoveryPort);
    sim::DeviceState state;
    state.mac = s.mac;
    state.ip = s.ip;
    const std::vector<std::uint8_t> reply = sim::BuildDiscoveryReply(state);
    [[maybe_unused]] ssize_t n = ::write(readyFd, fd >= 0 ? "+" : "-", 1);
    for (;;) {
        std::uint8_t datagram[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got == 1 && datagram[0] == kDiscoveryRequestByte)
            ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
}

// Forks the switcher into a namespace of its own, moves its end of the LAN there and waits
// until it listens. Its pid, or -1.
inline pid_t Start(const LanSwitcher& s) {
    int moved[2], ready[2];
    if (::pipe(moved) != 0 || ::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        char go = 0;
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(1);
        [[maybe_unused]] ssize_t n = ::write(ready[1], "u", 1);
        if (::read(moved[0], &go, 1) != 1) ::_exit(1);
        const std::string setup = std::string("PATH=/usr/sbin:/sbin:$PATH; ip link set lo up && ip addr add ") +
                                  s.address + " dev " + s.link + " && ip link set " + s.link + " up";
        if (std::system(setup.c_str()) != 0) ::_exit(1);
        Answer(s, ready[1]);
    }
    char state = 0;
    if (::read(ready[0], &state, 1) != 1 || state != 'u') return -1;
    const std::string move = "PATH=/usr/sbin:/sbin:$PATH; ip link set " + std::string(s.link) + " netns " +
                             std::to_string(pid);
    const bool movedOk = std::system(move.c_str()) == 0;
    [[maybe_unused]] ssize_t n = ::write(moved[1], "g", 1);
    pollfd p{ready[0], POLLIN, 0};
    if (!movedOk || ::poll(&p, 1, 3000) != 1 || ::read(ready[0], &state, 1) != 1 || state != '+') {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    for (int fd : {moved[0], moved[1], ready[0], ready[1]}) ::close(fd);
    return pid;
}

}  // namespace two_lans

inline PrivateLanResult RunOnTwoLans(const std::function<std::string()>& piece) {
    // The namespace of RunInPrivateLan, with the second LAN added and both far ends handed to
    // their switchers.
    return RunInPrivateLan([&]() -> std::string {
        const char* secondLan =
            "PATH=/usr/sbin:/sbin:$PATH; ip link add w0 type veth peer name w1 && "
            "ip addr add 10.78.0.1/24 dev w0 && ip link set w0 up";
        if (std::system(secondLan) != 0) return "!cannot set up the second LAN";
        std::vector<pid_t> switchers;
        std::string result;
        for (const LanSwitcher& s : kTwoLanSwitchers) {
            const pid_t pid = two_lans::Start(s);
            if (pid < 0) {
                result = std::string("!switcher on ") + s.link + " did not start";
                break;
            }
            switchers.push_back(pid);
        }
        // A veth end that has just come up at the far side may still drop what is sent.
        const char* carrier =
            "PATH=/usr/sbin:/sbin:$PATH; for i in $(seq 100); do "
            "ip -o link show dev v0 | grep -q LOWER_UP && ip -o link show dev w0 | grep -q LOWER_UP && exit 0; "
            "sleep 0.02; done; exit 1";
        if (result.empty() && std::system(carrier) != 0) result = "!the LANs did not come up";
        if (result.empty()) {
            if (InterfaceNames() != std::set<std::string>{"lo", "v0", "w0"})
                result = "!refusing to broadcast: the LAN ends did not move";
            else
                result = piece();
        }
        for (pid_t pid : switchers) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return result;
    });
}

}  // namespace mc::test
