// The General page's commands: Status, the key beep and the factory reset.

#include "ctl_commands.h"
#include "firmware/firmware_ids.h"
#include "general/general_ids.h"
#include "general/status_table.h"

namespace mc::ctl {

namespace {

using namespace general;

// The session's bound on the beep's answer: the page itself waits for ever.
constexpr int kBeepAnswerMs = 3000;
// Start of a status run: the page asks its first query 200 ms after the click.
constexpr int kStatusStartMs = 1000;
// The FW Upgrade page asks for the device's type, size and version when shown.
constexpr int kIdentityMs = 3000;

std::string NoCheck(const CtlArgs&) { return {}; }

std::string PortsJson(CGeneralPage& page, bool output) {
    std::string json = "{";
    for (int port = 1; port <= kShownPorts; ++port) {
        const std::string name = output ? OutputLetter(port) : std::to_string(port);
        json += (port > 1 ? ", " : "") + JsonString(name) + ": " + (page.PortConnected(output, port) ? "true" : "false");
    }
    return json + "}";
}

bool RunStatus(CCtlSession& session, const CtlArgs&, CtlReport& report) {
    CGeneralPage& page = session.General();
    page.Click(kStatus);  // returns once the wait box has closed
    session.Settle([&] { return page.StatusRunning() != 0; }, kStatusStartMs);
    if (!session.WaitFor([&] { return page.StatusRunning() == 0; }, 60'000)) return false;

    // The device's type, size and version are what the FW Upgrade page shows.
    CFirmwarePage& firmware = session.Firmware();
    session.OpenTab(kTabFirmware);
    session.Settle([&] { return !firmware.ItemText(firmware::kStatusLine).empty(); }, kIdentityMs);
    if (session.Ended()) return false;
    const std::string identity = firmware.ItemText(firmware::kStatusLine);
    if (!identity.empty()) report.Line(identity);
    for (bool output : {false, true})
        for (int port = 1; port <= kShownPorts; ++port) report.Line(page.ItemText(LineOf(output, port).lineId));
    report.Field("device", identity);
    report.Raw("inputs", PortsJson(page, false));
    report.Raw("outputs", PortsJson(page, true));
    return true;
}

std::string CheckBeep(const CtlArgs& args) {
    const std::string& value = Param(args, 0);
    return value == "on" || value == "off" ? "" : "beep takes on or off, not " + value;
}

bool RunBeep(CCtlSession& session, const CtlArgs& args, CtlReport& report) {
    CGeneralPage& page = session.General();
    const bool wanted = Param(args, 0) == "on";
    // Connect asked for the beep state and its answer set the box: a click only if it differs.
    if (!session.GeneralAnswered()) return session.Fail("no answer from the device"), false;
    if (page.IsChecked(kBeepCheck) != wanted) {
        page.Click(kBeepCheck);
        if (!session.WaitFor([&] { return page.IsChecked(kBeepCheck) == wanted; }, kBeepAnswerMs)) return false;
    }
    report.Line(std::string("key beep ") + (wanted ? "on" : "off"));
    report.Field("beep", wanted);
    return true;
}

bool RunFactoryReset(CCtlSession& session, const CtlArgs&, CtlReport& report) {
    CGeneralPage& page = session.General();
    page.Click(kFactoryReset);  // returns once the wait box has closed
    session.WaitFor([] { return false; }, 120'000);
    if (!session.NoticeWas("Set successfully!")) return false;
    report.Line("Set successfully!");
    report.Field("reset", true);
    return true;
}

const CommandRow kRows[] = {
    {{"status"}, {}, {}, "",
     "Runs the General page's Status: which inputs have a source and which outputs a display\n"
     "connected; then the device's type, size and version as the FW Upgrade page shows them.",
     true, 70, NoCheck, RunStatus},
    {{"beep"}, {"on|off"}, {}, "on|off", "Switches the key beep of the switcher on or off.", true, 10, CheckBeep, RunBeep},
    {{"factory-reset"}, {}, {}, "",
     "Resets the switcher to its factory settings, as the General page's Factory Reset does.", true, 130, NoCheck,
     RunFactoryReset},
};

}  // namespace

std::span<const CommandRow> GeneralCommands() { return kRows; }

}  // namespace mc::ctl
