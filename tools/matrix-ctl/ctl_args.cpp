#include "ctl_args.h"

#include <arpa/inet.h>

#include <set>

namespace mc::ctl {

namespace {

constexpr int kMaxPort = 19;

// Options that take a value; the others are flags.
const std::set<std::string> kValueOptions{"--port", "--tcp", "--input", "--output", "--mac", "--static", "--new-mac"};
const std::set<std::string> kFlagOptions{"--json", "--log", "--help", "--version", "--auto"};

}  // namespace

std::optional<int> ComPortNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "COM") != 0) return std::nullopt;
    for (int n = 1; n <= kMaxPort; ++n)
        if (name.substr(3) == std::to_string(n)) return n;
    return std::nullopt;
}

bool IsIpv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

ParsedArgs ParseArgs(const std::vector<std::string>& argv) {
    ParsedArgs parsed;
    CtlArgs& a = parsed.args;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            a.words.push_back(word);
            continue;
        }
        if (kFlagOptions.count(word)) {
            a.json |= word == "--json";
            a.log |= word == "--log";
            a.help |= word == "--help";
            a.version |= word == "--version";
            if (word == "--auto") a.options[word] = "";
            continue;
        }
        if (!kValueOptions.count(word)) {
            parsed.error = "unknown option " + word;
            return parsed;
        }
        if (i + 1 >= argv.size()) {
            parsed.error = word + " needs a value";
            return parsed;
        }
        const std::string& value = argv[++i];
        if (word == "--port" || word == "--tcp") {
            if (a.link) {
                parsed.error = "one link only: --port or --tcp";
                return parsed;
            }
            LinkChoice link;
            if (word == "--port") {
                const std::optional<int> n = ComPortNumber(value);
                if (!n) {
                    parsed.error = "--port takes COM1 ... COM19, not " + value;
                    return parsed;
                }
                link.comPort = *n;
            } else {
                if (!IsIpv4(value)) {
                    parsed.error = "--tcp takes a dotted IPv4 address, not " + value;
                    return parsed;
                }
                link.kind = LinkChoice::Kind::Tcp;
                link.address = value;
            }
            a.link = link;
            continue;
        }
        a.options[word] = value;
    }
    return parsed;
}

}  // namespace mc::ctl
