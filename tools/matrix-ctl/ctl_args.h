#pragma once
// The command line: the link (--port COMn|PATH or --tcp HOST[:PORT]), --json, --log,
// --verbose, --timeout, --batch, -h/--help and --version anywhere, a command's own options (--input N and
// the like) and its words.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace mc::ctl {

using driver::LinkChoice;

struct CtlArgs {
    std::optional<LinkChoice> link;
    bool json = false;
    bool log = false;
    bool verbose = false;  // notes such as the device a COM number opened
    bool help = false;
    bool version = false;
    int timeoutSeconds = 0;                      // 0: each command's own bound
    std::string batchFile;                       // --batch: the session's commands
    std::vector<std::string> words;              // the command and its arguments
    std::map<std::string, std::string> options;  // "--input" -> "2"; the flags --auto, --force -> ""
};

struct ParsedArgs {
    CtlArgs args;
    std::string error;  // empty when the line could be read
};

ParsedArgs ParseArgs(const std::vector<std::string>& argv);

// "COM3" -> 3; nothing for a name outside COM1..COM19.
std::optional<int> ComPortNumber(const std::string& name);

// A dotted IPv4 address, four decimal parts without leading zeros.
bool IsIpv4(const std::string& text);

struct TcpAddress {
    std::string host;
    std::uint16_t port;
};
// "host", "host:8001", "10.0.0.5", "::1", "[::1]:8001" (port 8000 unless given); nothing
// for text that is none of them.
std::optional<TcpAddress> ParseTcpAddress(const std::string& text);

}  // namespace mc::ctl
