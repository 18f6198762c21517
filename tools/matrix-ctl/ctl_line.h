#pragma once
// A line of a session (matrix-ctl shell, --batch FILE) as the words of a command line:
// blanks separate them, '...' and "..." quote (an empty word too), a line starting with #
// is a comment.

#include <optional>
#include <string>
#include <vector>

namespace mc::ctl {

// The words; nothing for a quote left open.
std::optional<std::vector<std::string>> SplitLine(const std::string& line);

}  // namespace mc::ctl
