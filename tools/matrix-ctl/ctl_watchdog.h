#pragma once
// The safety net of every command: should its outcome not be known within its bound, the
// program says so and ends with status 1 from wherever the loop is, nested boxes included.

namespace mc::ctl {

void ArmWatchdog(int seconds);

}  // namespace mc::ctl
