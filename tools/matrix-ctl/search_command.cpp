// The General page's Search: the switchers on the machine's LANs with their MACs, as the
// "Matrix  IP" list and the device table hold them once the answers are in.

#include "ctl_commands.h"
#include "general/general_ids.h"

namespace mc::ctl {

namespace {

using namespace general;

// The page takes answers whenever they come; the session listens this long for them.
constexpr int kAnswersMs = 2000;

std::string NoCheck(const CtlArgs&) { return {}; }

bool RunSearch(Driver& session, const CtlArgs&, CtlReport& report) {
    CGeneralPage& page = session.General();
    page.Click(kTcpModeRadio);  // Search sits in the TCP group
    page.Click(kSearch);
    session.Settle([] { return false; }, kAnswersMs);
    if (session.Ended()) return false;
    const std::vector<std::string>& addresses = page.Item(kIpList).items;
    if (addresses.empty()) {
        session.Fail(OutcomeKind::TimedOut, "no switcher answered the search");
        return false;
    }
    std::string json = "[";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto& macs = session.State().deviceTable.macs;
        const std::string mac = i < macs.size() ? macs[i] : "";
        report.Line(addresses[i] + "  " + mac);
        json += (i ? ", " : "") + std::string("{\"ip\": ") + JsonString(addresses[i]) + ", \"mac\": " + JsonString(mac) +
                "}";
    }
    report.Raw("devices", json + "]");
    return true;
}

const CommandRow kRows[] = {
    {{"search"}, {}, {}, "",
     "Searches the machine's LANs for switchers, as the General page's Search does (a broadcast),\n"
     "and lists each one's address and MAC. Needs no link.",
     false, 10, NoCheck, RunSearch},
};

}  // namespace

std::span<const CommandRow> SearchCommands() { return kRows; }

}  // namespace mc::ctl
