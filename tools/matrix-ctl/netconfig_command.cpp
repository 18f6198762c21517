// The network configuration dialog's command: the device found by a search under its MAC,
// "Config..." pressed, automatic or a fixed address and a new MAC typed, "OK" pressed (a
// broadcast); the configuring box says how it went.

#include <cctype>

#include "ctl_commands.h"
#include "general/general_ids.h"

namespace mc::ctl {

namespace {

using D = CNetConfigDlg;

// The longest the search's answers are waited for; a row with the wanted MAC is what the wait
// looks for.
constexpr int kAnswersMs = 2000;
constexpr int kConfigureMs = 15000;
// Used twice, as a text that ends the session and as the notice compared afterwards, so it has to
// match the dialog's wording to the letter.
constexpr const char* kConfigured = "Matrix configuration completed successfully!";

// "02:00:5e:10:20:30", "02-00-5E-10-20-30" or "02005E102030" -> "02005E102030".
std::optional<std::string> MacDigits(const std::string& text) {
    // Separators are dropped wherever they stand; only the count of twelve hex digits decides.
    // Upper case lets the result be compared with the device table's entries by ==.
    std::string digits;
    for (char c : text) {
        if (c == ':' || c == '-') continue;
        // The cast keeps a negative char out of isxdigit, which is undefined for such values.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 12) return std::nullopt;
    return digits;
}

std::vector<std::string> Octets(const std::string& address) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = address.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(address.substr(start, dot - start));
    parts.push_back(address.substr(start));
    return parts;
}

// An empty result means the options are good. RunNetConfig dereferences MacDigits and calls at()
// on the strength of these checks.
std::string CheckNetConfig(const CtlArgs& args) {
    const auto& o = args.options;
    for (const char* needed : {"--mac", "--new-mac"}) {
        auto it = o.find(needed);
        if (it == o.end()) return std::string(needed) + " M is needed";
        if (!MacDigits(it->second)) return std::string(needed) + " takes a MAC of six hexadecimal pairs, not " + it->second;
    }
    // Equal flags mean that both were given or neither.
    const bool fixed = o.count("--static") != 0, automatic = o.count("--auto") != 0;
    if (fixed == automatic) return "one of --static A.B.C.D and --auto is needed";
    if (fixed && !IsIpv4(o.at("--static"))) return "--static takes a dotted IPv4 address, not " + o.at("--static");
    return {};
}

bool RunNetConfig(Driver& session, const CtlArgs& args, CtlReport& report) {
    CGeneralPage& page = session.General();
    page.Click(general::kTcpModeRadio);
    page.Click(general::kSearch);
    const std::string mac = *MacDigits(args.options.at("--mac"));
    const auto& table = session.State().deviceTable;
    auto index = [&]() -> int {
        for (int i = 0; i < table.count && i < page.ListCount(general::kIpList); ++i)
            if (table.macs[static_cast<std::size_t>(i)] == mac) return i;
        return -1;
    };
    session.Settle([&] { return index() >= 0; }, kAnswersMs);
    if (session.Ended()) return false;
    if (index() < 0) {
        session.Fail(OutcomeKind::TimedOut, "no switcher with MAC " + mac + " answered the search");
        return false;
    }
    page.SelectItem(general::kIpList, index());
    page.Click(general::kConfig);

    D& dialog = session.NetConfig();
    const auto& o = args.options;
    if (o.count("--auto")) {
        dialog.Click(D::kAutoIpRadio);
    } else {
        dialog.Click(D::kStaticIpRadio);
        const std::vector<std::string> octets = Octets(o.at("--static"));
        for (std::size_t i = 0; i < D::kIpEdits.size(); ++i) dialog.SetItemText(D::kIpEdits[i], octets[i]);
    }
    const std::string newMac = *MacDigits(o.at("--new-mac"));
    for (std::size_t i = 0; i < D::kMacEdits.size(); ++i) dialog.SetItemText(D::kMacEdits[i], newMac.substr(2 * i, 2));
    session.EndOnConfigText({kConfigured, "Search Matrix IP failed!"});
    dialog.Click(D::kOk);
    session.WaitFor([] { return false; }, kConfigureMs);
    if (!session.SucceededWith(kConfigured)) return false;
    report.Line(kConfigured);
    report.Field("mac", newMac);
    report.Field("address", o.count("--auto") ? std::string("auto") : o.at("--static"));
    return true;
}

const CommandRow kRows[] = {
    {{"netconfig"}, {}, {"--mac", "--static", "--auto", "--new-mac"}, "--mac M (--static A.B.C.D | --auto) --new-mac M",
     "Gives the switcher with MAC M, found by a search (a broadcast), a fixed address or automatic\n"
     "addressing and a new MAC, as the network configuration dialog's OK does (a broadcast too).",
     false, 30, CheckNetConfig, RunNetConfig},
};

}  // namespace

std::span<const CommandRow> NetConfigCommands() { return kRows; }

}  // namespace mc::ctl
