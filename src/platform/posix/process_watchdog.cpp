#include "platform/process_watchdog.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace mc {

namespace {

const char* watchdogMessage = "";

// Only what a signal handler may call.
void OnAlarm(int) {
    (void)!::write(STDERR_FILENO, watchdogMessage, std::strlen(watchdogMessage));
    ::_exit(1);
}

}  // namespace

void ArmProcessWatchdog(int seconds, const char* message) {
    watchdogMessage = message;
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(static_cast<unsigned>(seconds));
}

}  // namespace mc
