#pragma once
// A last resort for programs that must end: after a bound, the process writes `message` to
// standard error and ends with status 1, from wherever it is, whatever its threads hold.

namespace mc {

// `message` must live until the process ends (a literal). Arming again replaces the bound;
// 0 seconds disarms it.
void ArmProcessWatchdog(int seconds, const char* message);

}  // namespace mc
