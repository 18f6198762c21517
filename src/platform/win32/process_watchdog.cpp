#include "platform/process_watchdog.h"

#include <windows.h>

#include <cstring>

namespace mc {

namespace {

const char* watchdogMessage = "";
HANDLE watchdogTimer = nullptr;

// On a thread of the timer queue: no lock of the program's is taken on the way out.
void CALLBACK OnBound(void*, BOOLEAN) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), watchdogMessage, static_cast<DWORD>(std::strlen(watchdogMessage)),
                &written, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
}

}  // namespace

void ArmProcessWatchdog(int seconds, const char* message) {
    watchdogMessage = message;
    if (watchdogTimer != nullptr) ::DeleteTimerQueueTimer(nullptr, watchdogTimer, nullptr);
    watchdogTimer = nullptr;
    if (seconds <= 0) return;  // disarmed, as alarm(0) does
    ::CreateTimerQueueTimer(&watchdogTimer, nullptr, OnBound, nullptr, static_cast<DWORD>(seconds) * 1000, 0,
                            WT_EXECUTEONLYONCE);
}

}  // namespace mc
