#pragma once
// Asks the scheduler to run the calling thread soon after it wakes, even on a busy machine:
// a time slice shorter than the default gives its wake-ups an earlier deadline than the
// threads that keep a core busy. For threads that sleep until a device speaks and then do
// little. Kernels without per-thread slices for ordinary threads ignore it.

namespace mc {

void AskForShortWakeups();

}  // namespace mc
