#pragma once
// The command line: the link (--port COMn or --tcp ADDR), --json, --log, --help and
// --version anywhere, a command's own options (--input N and the like) and its words.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ctl_session.h"

namespace mc::ctl {

struct CtlArgs {
    std::optional<LinkChoice> link;
    bool json = false;
    bool log = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> words;              // the command and its arguments
    std::map<std::string, std::string> options;  // "--input" -> "2"; the flag --auto -> ""
};

struct ParsedArgs {
    CtlArgs args;
    std::string error;  // empty when the line could be read
};

ParsedArgs ParseArgs(const std::vector<std::string>& argv);

// "COM3" -> 3; nothing for a name outside COM1..COM19.
std::optional<int> ComPortNumber(const std::string& name);
// A dotted IPv4 address.
bool IsIpv4(const std::string& text);

}  // namespace mc::ctl
