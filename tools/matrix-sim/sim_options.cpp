#include "sim_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace mc::simprog {
namespace {

// Each handler returns an empty string or what is wrong with the value.
using Handler = std::string (*)(SimOptions& o, std::string_view value);

// One option as both the parser and the help text see it. The handler is a plain function pointer,
// so the lambdas in the table cannot capture anything and reach the options through their
// parameter.
struct OptionRow {
    const char* name;
    const char* value;  // null for a switch without a value; "[...]" when it may be left out
    const char* help;
    Handler handler;
};

// Takes the whole text or nothing, and writes `out` only on success. from_chars skips no blanks
// and accepts no plus sign or 0x prefix: "0x1F" in base 16 stops after the 0 and is refused
// because text is left over. A number too large for an int is refused through ec.
bool ToInt(std::string_view text, int low, int high, int& out, int base = 10) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Reads into an int first, so that the range check sees 300 as 300 and not as the 44 it would
// become in a byte. The limits passed in have to fit T.
template <typename T>
bool ToByte(std::string_view text, int low, int high, T& out, int base = 10) {
    int value = 0;
    if (!ToInt(text, low, high, value, base)) return false;
    out = static_cast<T>(value);
    return true;
}

std::string Range(int low, int high) { return "a number " + std::to_string(low) + ".." + std::to_string(high); }

// "a<sep>b<sep>..." into parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    // The parts are views into `text`, which must outlive them. Empty parts are kept: "1,,2" gives
    // three, and an empty text gives one empty part, so the result has at least one element.
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        std::size_t next = text.find(separator, at);
        // For the last part `next` is npos, and the huge count that results is cut by substr to
        // what is left.
        parts.push_back(text.substr(at, next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

bool ToIpv4(std::string_view text, in_addr& out) {
    // inet_pton wants a terminated string, which a view need not be, hence the copy. It returns 1
    // only for a valid dotted address.
    return ::inet_pton(AF_INET, std::string(text).c_str(), &out) == 1;
}

bool ToIpv4Bytes(std::string_view text, std::array<std::uint8_t, 4>& out) {
    in_addr address{};
    if (!ToIpv4(text, address)) return false;
    std::memcpy(out.data(), &address.s_addr, 4);  // network order: most significant first
    return true;
}

std::string Endpoint(SimOptions& o, std::string_view v) {
    // With no colon the test below stops before any substr is taken from npos.
    std::size_t colon = v.rfind(':');
    int port = 0;
    // Port 0 is let through, as it asks for any free port. The address is stored before the port
    // is looked at, so a refused value can leave its address behind.
    if (colon == std::string_view::npos || !ToIpv4(v.substr(0, colon), o.tcp.sin_addr) ||
        !ToInt(v.substr(colon + 1), 0, 65535, port))
        return "expected ADDR:PORT, e.g. 127.0.0.1:8000";
    // sockaddr_in holds the port in network order.
    o.tcp.sin_port = htons(static_cast<std::uint16_t>(port));
    return "";
}

// "GG:CC" in hexadecimal: a command by its group and command bytes.
std::string AddCommand(std::set<CommandKey>& keys, std::string_view v) {
    std::vector<std::string_view> parts = Split(v, ':');
    CommandKey key;
    // One digit is enough for a byte, so "2:3" names the same command as "02:03".
    if (parts.size() != 2 || !ToByte(parts[0], 0, 255, key.group, 16) || !ToByte(parts[1], 0, 255, key.command, 16))
        return "expected a command as GROUP:COMMAND in hexadecimal, e.g. 02:03";
    // A set, so that repeating the option adds commands and naming one twice changes nothing.
    keys.insert(key);
    return "";
}

// One digit per port, port 1 first: 1 connected, 0 not.
std::string PortStates(std::array<bool, sim::kMaxPorts>& states, std::string_view v) {
    // The length is checked here because the loop below indexes `states` by the position in the
    // text.
    if (v.empty() || v.size() > states.size() || v.find_first_not_of("01") != std::string_view::npos)
        return "expected one digit 0 or 1 per port, port 1 first, e.g. 1101";
    // "1101" turns port 3 off. Ports past the last digit keep the state they had.
    for (std::size_t i = 0; i < v.size(); ++i) states[i] = v[i] == '1';
    return "";
}

// Only the exact lower-case words count, and the flag is left alone for anything else.
std::string OnOff(bool& flag, std::string_view v) {
    if (v != "on" && v != "off") return "expected on or off";
    flag = v == "on";
    return "";
}

std::string NeedsValue(std::string_view v, int low, int high, int& out) {
    return ToInt(v, low, high, out) ? "" : "expected " + Range(low, high);
}

constexpr OptionRow kOptions[] = {
    {"--tcp", "ADDR:PORT", "TCP link (default 127.0.0.1:8000; port 0: any free port)",
     [](SimOptions& o, std::string_view v) { return Endpoint(o, v); }},
    {"--udp-bind", "ADDR", "address of the UDP search and configuration ports 30600 and 30601 (default 127.0.0.1)",
     [](SimOptions& o, std::string_view v) {
         return ToIpv4(v, o.udpBind) ? std::string() : std::string("expected an IPv4 address");
     }},
    {"--com", "N", "serial link: a pseudo-terminal linked as COM<N> in the port map ($MATRIX_PORT_MAP, else ~/.config/matrix-control/ports)",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 1, 19, o.comPort); }},
    {"--line-rate", "BPS", "serial line rate in bit/s, a byte taking the frame the program set (8N2: 11 bits; default 19200; 0: no pacing)",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 0, 4000000, o.lineRate); }},

    {"--size", "IxO", "inputs and outputs, 1..8 each (default 4x4)",
     [](SimOptions& o, std::string_view v) {
         std::vector<std::string_view> parts = Split(v, 'x');
         if (parts.size() == 2 && ToByte(parts[0], 1, 8, o.state.inputs) && ToByte(parts[1], 1, 8, o.state.outputs))
             return std::string();
         return std::string("expected INPUTSxOUTPUTS with 1..8 each, e.g. 4x4");
     }},
    {"--type", "N", "device type: 1 HDMI, 2 HDBT, 3 HDMI+HDBT (default 1)",
     [](SimOptions& o, std::string_view v) {
         return ToByte(v, 0, 255, o.state.deviceType) ? std::string() : "expected " + Range(0, 255);
     }},
    {"--device-version", "A.B", "the firmware version the device reports (default 1.2)",
     [](SimOptions& o, std::string_view v) {
         std::vector<std::string_view> parts = Split(v, '.');
         if (parts.size() == 2 && ToByte(parts[0], 0, 255, o.state.versionMajor) &&
             ToByte(parts[1], 0, 255, o.state.versionMinor))
             return std::string();
         return std::string("expected MAJOR.MINOR with 0..255 each, e.g. 1.2");
     }},
    {"--id", "TEXT", "identification, exactly eight printable characters (default MX44-SIM)",
     [](SimOptions& o, std::string_view v) {
         if (v.size() != o.state.identification.size() ||
             !std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
             return std::string("expected exactly eight printable characters");
         std::copy(v.begin(), v.end(), o.state.identification.begin());
         return std::string();
     }},
    {"--mac", "XX:XX:XX:XX:XX:XX", "MAC address reported by the search (':' or '-' between the bytes)",
     [](SimOptions& o, std::string_view v) {
         std::string text(v);
         std::replace(text.begin(), text.end(), '-', ':');
         std::vector<std::string_view> parts = Split(text, ':');
         bool ok = parts.size() == o.state.mac.size();
         for (std::size_t i = 0; ok && i < parts.size(); ++i)
             ok = parts[i].size() == 2 && ToByte(parts[i], 0, 255, o.state.mac[i], 16);
         return ok ? std::string() : std::string("expected six hexadecimal bytes, e.g. 00:1C:91:05:44:01");
     }},
    {"--ip", "A.B.C.D", "IPv4 address reported by the search (default 192.168.0.100)",
     [](SimOptions& o, std::string_view v) {
         return ToIpv4Bytes(v, o.state.ip) ? std::string() : std::string("expected an IPv4 address");
     }},
    {"--input-states", "BITS", "sources on the inputs, one digit per port from 1: 1 connected, 0 not (default 1111)",
     [](SimOptions& o, std::string_view v) { return PortStates(o.state.inputConnected, v); }},
    {"--output-states", "BITS", "displays on the outputs, as --input-states (default 1111)",
     [](SimOptions& o, std::string_view v) { return PortStates(o.state.outputConnected, v); }},
    {"--routing", "DIGITS", "the input (1..8) of each output from A on (default 1234)",
     [](SimOptions& o, std::string_view v) {
         bool ok = !v.empty() && v.size() <= o.state.routing.size();
         for (std::size_t i = 0; ok && i < v.size(); ++i) ok = ToByte(v.substr(i, 1), 1, 8, o.state.routing[i]);
         return ok ? std::string() : std::string("expected one input digit 1..8 per output, e.g. 1234");
     }},
    {"--edid-codes", "C,C,...", "EDID status code of each input from 1 on: 0..14 built-in, 15..18 copied from output A..D (default 3)",
     [](SimOptions& o, std::string_view v) {
         std::vector<std::string_view> parts = Split(v, ',');
         bool ok = parts.size() <= o.state.edidCode.size();
         for (std::size_t i = 0; ok && i < parts.size(); ++i) ok = ToByte(parts[i], 0, 18, o.state.edidCode[i]);
         return ok ? std::string() : std::string("expected up to eight codes 0..18 separated by commas");
     }},
    {"--edid-switch-locked", nullptr, "the panel's EDID switch refuses changes from the program",
     [](SimOptions& o, std::string_view) { return o.state.edidSwitchLocked = true, std::string(); }},
    {"--key-beep", "on|off", "key beep (default on)",
     [](SimOptions& o, std::string_view v) { return OnOff(o.state.keyBeep, v); }},
    {"--ir-control", "on|off", "IR control (default on)",
     [](SimOptions& o, std::string_view v) { return OnOff(o.state.irControl, v); }},
    {"--standby", nullptr, "the device is in standby: every frame gets the standby report",
     [](SimOptions& o, std::string_view) { return o.state.standby = true, std::string(); }},

    {"--reply-latency-ms", "MS", "fault: every reply leaves this much later",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 0, 600000, o.faults.replyLatencyMs); }},
    {"--silent-for", "GG:CC", "fault: this command (hexadecimal group:command) is lost, no effect, no reply; repeatable",
     [](SimOptions& o, std::string_view v) { return AddCommand(o.faults.silentFor, v); }},
    {"--silent-after-frames", "N", "fault: after N frames the device answers nothing",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 0, 1 << 30, o.faults.silentAfterFrames); }},
    {"--wrong-checksum-for", "GG:CC", "fault: replies to this command carry a checksum one off; repeatable",
     [](SimOptions& o, std::string_view v) { return AddCommand(o.faults.wrongChecksumFor, v); }},
    {"--dup", "GG:CC", "fault: every reply to this command (its firmware blocks' acknowledgements too) goes out twice; repeatable",
     [](SimOptions& o, std::string_view v) { return AddCommand(o.faults.doubledFor, v); }},
    {"--late", "GG:CC", "fault: a reply to this command waits until the command comes again (the program's retry), then both go out; repeatable",
     [](SimOptions& o, std::string_view v) { return AddCommand(o.faults.lateFor, v); }},
    {"--standby-for", "GG:CC", "fault: this command gets the standby report instead of its reply; repeatable",
     [](SimOptions& o, std::string_view v) { return AddCommand(o.faults.standbyFor, v); }},
    {"--refuse-upgrade-part", "P", "fault: the start of firmware part P (1..4) is refused",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 1, 4, o.faults.refuseUpgradePart); }},
    {"--drop-block-ack", "N", "fault: the N-th firmware block received is kept, its acknowledgement lost, once",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 1, 1 << 30, o.faults.dropBlockAck); }},
    {"--reboot-frames", "N", "frames left unanswered while the device restarts after a firmware part (default 2)",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 0, 1000, o.state.rebootSilentFrames); }},
    {"--never-back-from-reboot", nullptr, "fault: after a reboot the device stays silent",
     [](SimOptions& o, std::string_view) { return o.faults.neverBackFromReboot = true, std::string(); }},
    {"--drop-tcp-after-frames", "N", "fault: each TCP connection is closed after N frames (their replies still sent)",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 0, 1 << 30, o.faults.dropTcpAfterFrames); }},
    {"--tcp-split", "N", "fault: each TCP reply is written in pieces of N bytes (1: byte by byte), 1 ms apart",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 1, 4096, o.faults.tcpSplitBytes); }},
    {"--tcp-coalesce", "MS", "fault: a TCP reply waits up to MS for the next one, and the two are written at once",
     [](SimOptions& o, std::string_view v) { return NeedsValue(v, 1, 60000, o.faults.tcpCoalesceMs); }},

    {"--log", "FILE", "write every frame, raw transfer and datagram received and sent, in hex with times (-: stderr)",
     [](SimOptions& o, std::string_view v) { return o.logTarget = v, std::string(); }},
    {"--save-edid", "DIR", "keep each EDID packet received as DIR/edid-<n>.bin",
     [](SimOptions& o, std::string_view v) { return o.saveEdidDir = v, std::string(); }},
    {"--save-firmware", "DIR", "keep the firmware blocks received as DIR/firmware-part<p>.bin",
     [](SimOptions& o, std::string_view v) { return o.saveFirmwareDir = v, std::string(); }},
};

// Matches the full name only, with no abbreviations. The row lives in the static table, so the
// pointer stays valid.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

bool ParseOptions(int argc, const char* const argv[], SimOptions& options, std::string& error) {
    options.tcp.sin_family = AF_INET;
    options.tcp.sin_port = htons(8000);
    options.tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    options.udpBind.s_addr = htonl(INADDR_LOOPBACK);

    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0)));
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        if (cli::IsHelp(arg) || cli::IsVersion(arg)) {
            (cli::IsHelp(arg) ? options.help : options.showVersion) = true;
            continue;
        }
        const OptionRow* row = FindOption(arg);
        if (row == nullptr) {
            error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + std::string(arg);
            return false;
        }
        if (row->value == nullptr && value.data() != nullptr) {
            error = std::string(row->name) + " takes no value";
            return false;
        }
        if (row->value != nullptr && value.data() == nullptr) {
            if (i + 1 >= args.size()) {
                error = std::string(row->name) + ": needs a value " + row->value;
                return false;
            }
            value = args[++i];
        }
        if (std::string why = row->handler(options, value); !why.empty()) {
            error = std::string(row->name) + " '" + std::string(value) + "': " + why;
            return false;
        }
    }
    return true;
}

std::string HelpText() {
    cli::HelpSection options{"Options", {}, ""};
    for (const OptionRow& row : kOptions)
        options.rows.push_back({std::string(row.name) + (row.value ? std::string(" ") + row.value : ""), row.help});
    return cli::HelpText({"matrix-sim",
                          {"[OPTION]..."},
                          "The simulated HDMI matrix switcher on real links: TCP, UDP search and network "
                          "configuration, and a pseudo-terminal as a COM port. Runs until SIGINT or SIGTERM.",
                          {options,
                           {"Exit status",
                            {{"0", "ended by a signal"},
                             {"1", "a link cannot be set up (a port in use), or a file or folder cannot be written"},
                             {"2", "a wrong command line"}},
                            ""}}});
}

}  // namespace mc::simprog
