#pragma once
// matrix-sim as a child of a benchmark. Its output goes to a file, not a pipe: it reports
// every switch, and thousands of them would fill a pipe nobody reads and stall it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace mc::bench {

class SimChild {
public:
    SimChild() = default;
    ~SimChild();
    SimChild(const SimChild&) = delete;
    SimChild& operator=(const SimChild&) = delete;

    // Starts it with `args`, its output in `outputFile`, and waits (at most 3 s) until it
    // says it is ready. False, with its output in Output(), when it does not get there.
    bool Start(const std::vector<std::string>& args, const std::string& outputFile);
    std::string Output() const;

private:
    pid_t pid_ = -1;
    std::string outputFile_;
};

}  // namespace mc::bench
