/*
 * Runs matrix-ctl once: writes the input, drains both outputs, then waits for the exit code, with
 * one deadline over the draining and the wait.
 */
#include "support/ctl_process.h"

#include <unistd.h>

#include "support/child_process.h"

namespace mc::test {

CtlExit RunCtl(const std::vector<std::string>& args, const std::string& portMap, int timeoutMs,
               const std::string& input) {
    CtlExit result;
    Pipe in, out, err;
    // A pipe or a start that fails gives the default result: code -1 and both texts empty.
    if (!in.Open() || !out.Open() || !err.Open()) return result;
    ChildProcess ctl;
    if (!ctl.Start(MATRIX_CTL_PATH, args, {.in = in.TakeReadEnd(), .out = out.TakeWriteEnd(), .err = err.TakeWriteEnd()},
                   PortMapEnvironment(portMap)))
        return result;
    // A session's commands fit the pipe: written whole before the child is waited for.
    for (std::size_t sent = 0; sent < input.size();) {
        const ssize_t n = ::write(in.WriteEnd(), input.data() + sent, input.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // Gives the child end of file; a session reading to the end of its input would otherwise not
    // finish.
    in.CloseWriteEnd();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ReadBothToEnd(out.ReadEnd(), result.out, err.ReadEnd(), result.err, deadline);
    result.code = ctl.Wait(MsLeft(deadline));
    return result;
}

}  // namespace mc::test
