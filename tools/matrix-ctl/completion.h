#pragma once
// The shell completions of matrix-ctl, written from its command table, so that no command,
// word or option can be missing from them.

#include <string>

namespace mc::ctl {

std::string BashCompletion();
std::string ZshCompletion();

}  // namespace mc::ctl
