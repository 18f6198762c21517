#include "ctl_watchdog.h"

#include "platform/process_watchdog.h"

namespace mc::ctl {

void ArmWatchdog(int seconds) { ArmProcessWatchdog(seconds, "matrix-ctl: no outcome in time, given up\n"); }

}  // namespace mc::ctl
