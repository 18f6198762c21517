#include "platform/short_wakeups.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace mc {
namespace {

// The kernel's sched_attr as its first version laid it out; the C library has no wrapper.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtimeNs;  // an ordinary thread's time slice
    std::uint64_t deadlineNs;
    std::uint64_t periodNs;
};

// The shortest slice the kernel accepts for an ordinary thread.
constexpr std::uint64_t kSliceNs = 100'000;

}  // namespace

void AskForShortWakeups() {
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = ::getpriority(PRIO_PROCESS, 0);  // as it is: keeping it needs no right
    attr.runtimeNs = kSliceNs;
    [[maybe_unused]] const long refused = ::syscall(SYS_sched_setattr, 0, &attr, 0);
}

}  // namespace mc
