#include "ctl_args.h"


#include <charconv>
#include <set>

#include "link/app_state.h"
#include "platform/port_map.h"
#include "platform/socket.h"

namespace mc::ctl {

namespace {

// Options that take a value; the others are flags.
const std::set<std::string> kValueOptions{"--port",   "--tcp",    "--input",  "--output", "--mac",
                                          "--static", "--new-mac", "--timeout", "--batch"};
const std::set<std::string> kFlagOptions{"--json", "--log", "--verbose", "-h", "--help", "--version", "--auto", "--force"};

std::optional<int> Number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12x" and "" give nothing, as does a number too large for
    // an int.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// The link of --port or --tcp; an empty error when taken.
std::string TakeLink(const std::string& option, const std::string& value, LinkChoice& link) {
    if (option == "--port") {
        if (IsSerialDevicePath(value)) {
            link.devicePath = value;
            link.comPort = kFirstComPort;
            return {};
        }
        const std::optional<int> n = ComPortNumber(value);
        if (!n) return "--port takes " + std::string(SerialLineNames()) + ", not " + value;
        link.comPort = *n;
        return {};
    }
    const std::optional<TcpAddress> address = ParseTcpAddress(value);
    if (!address) return "--tcp takes HOST or HOST:PORT (an IPv6 address in brackets with a port), not " + value;
    link.kind = LinkChoice::Kind::Tcp;
    link.host = address->host;
    link.port = address->port;
    return {};
}

// What a resolver takes for an IPv4 address of its own loose forms: one to four parts
// joined by dots, each decimal, octal (a leading 0) or hexadecimal (0x).
bool ResolverReadsAsIpv4(const std::string& host) {
    std::size_t parts = 0;
    for (std::size_t start = 0; start <= host.size(); ++parts) {
        std::size_t end = host.find('.', start);
        if (end == std::string::npos) end = host.size();
        std::string_view part = std::string_view(host).substr(start, end - start);
        const char* digits = "0123456789";
        if (part.size() > 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
            part.remove_prefix(2);
            digits = "0123456789abcdefABCDEF";
        }
        if (part.empty() || part.find_first_not_of(digits) != std::string_view::npos) return false;
        start = end + 1;
    }
    return parts >= 1 && parts <= 4;
}

}  // namespace

std::optional<int> ComPortNumber(const std::string& name) {
    // After "COM" come one or two characters, the first not a zero: "COM19" gives 19, while
    // "COM03", "COM100" and "com3" are refused.
    if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "COM") != 0 || name[3] == '0') return std::nullopt;
    return Number(std::string_view(name).substr(3), kFirstComPort, kLastComPort);
}

// No part with a leading zero: a resolver would read it as octal, the program as decimal.
bool IsIpv4(const std::string& text) {
    std::uint32_t address = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '0' && (i == 0 || text[i - 1] == '.') && text[i + 1] != '.') return false;
    return ParseIpv4(text, address);
}

std::optional<TcpAddress> ParseTcpAddress(const std::string& text) {
    TcpAddress address{text, kDevicePort};
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        address.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return std::nullopt;
            port = std::string_view(text).substr(close + 2);
        }
    } else if (const std::size_t colon = text.find(':'); colon != std::string::npos &&
                                                           text.find(':', colon + 1) == std::string::npos) {
        // One colon: HOST:PORT. More: an IPv6 address without a port.
        address.host = text.substr(0, colon);
        port = std::string_view(text).substr(colon + 1);
    }
    if (address.host.empty() || address.host.find_first_of(" \t[]") != std::string::npos) return std::nullopt;
    // The resolver reads "10.0.0" as 10.0.0.0, "8000" as 0.0.31.64 and "0x0a000001" as
    // 10.0.0.1: an IPv4 address is written in full, dotted and decimal, or it is refused.
    if (ResolverReadsAsIpv4(address.host) && !IsIpv4(address.host)) return std::nullopt;
    if (!port.empty() || text.back() == ':') {
        const std::optional<int> n = Number(port, 1, 65535);
        if (!n) return std::nullopt;
        address.port = static_cast<std::uint16_t>(*n);
    }
    return address;
}

ParsedArgs ParseArgs(const std::vector<std::string>& argv) {
    ParsedArgs parsed;
    CtlArgs& a = parsed.args;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (word.size() < 2 || word.front() != '-') {
            a.words.push_back(word);
            continue;
        }
        if (kFlagOptions.count(word)) {
            a.json |= word == "--json";
            a.log |= word == "--log";
            a.verbose |= word == "--verbose";
            a.help |= word == "-h" || word == "--help";
            a.version |= word == "--version";
            if (word == "--auto" || word == "--force") a.options[word] = "";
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
            parsed.error = TakeLink(word, value, link);
            if (!parsed.error.empty()) return parsed;
            a.link = link;
        } else if (word == "--timeout") {
            const std::optional<int> seconds = Number(value, 1, 24 * 3600);
            if (!seconds) {
                parsed.error = "--timeout takes whole seconds 1 ... 86400, not " + value;
                return parsed;
            }
            a.timeoutSeconds = *seconds;
        } else if (word == "--batch") {
            if (value.empty()) {
                parsed.error = "--batch needs a file name, not an empty one";
                return parsed;
            }
            a.batchFile = value;
        } else {
            a.options[word] = value;
        }
    }
    return parsed;
}

}  // namespace mc::ctl
