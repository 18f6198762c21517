/*
 * Sets a SIGALRM timer whose handler writes a fixed message and leaves by _exit, both calls that a
 * signal handler may make.
 */
#include "ctl_watchdog.h"

#include <signal.h>
#include <unistd.h>

namespace mc::ctl {

namespace {

constexpr char kMessage[] = "matrix-ctl: no outcome in time, given up\n";

void OnAlarm(int) {
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(1);
}

}  // namespace

void ArmWatchdog(int seconds) {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(static_cast<unsigned>(seconds));
}

}  // namespace mc::ctl
