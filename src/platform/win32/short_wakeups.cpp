#include "platform/short_wakeups.h"

namespace mc {

// Windows wakes a thread whose wait is satisfied with a priority boost of its own.
void AskForShortWakeups() {}

}  // namespace mc
