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
// Eight queries, each asked again and then given up.
constexpr int kStatusMs = 60'000;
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

// The FW Upgrade page's device line, "Device: HDMI MATRIX 4x4   Version: 1.2" and over
// serial " - " and the identification behind it, as a JSON object of its fields.
std::string IdentityJson(const std::string& line) {
    const std::size_t version = line.find("Version: ");
    std::string device = line.substr(0, version);
    if (device.rfind("Device: ", 0) == 0) device.erase(0, 8);
    while (!device.empty() && device.back() == ' ') device.pop_back();
    const std::size_t size = device.rfind(' ');
    const std::string rest = version == std::string::npos ? "" : line.substr(version + 9);
    const std::size_t dash = rest.find(" - ");
    std::string json = "{\"type\": " + JsonString(size == std::string::npos ? device : device.substr(0, size)) +
                       ", \"size\": " + JsonString(size == std::string::npos ? "" : device.substr(size + 1)) +
                       ", \"version\": " + JsonString(rest.substr(0, dash));
    if (dash != std::string::npos) json += ", \"id\": " + JsonString(rest.substr(dash + 3));
    return json + "}";
}

bool RunStatus(Driver& session, const CtlArgs&, CtlReport& report) {
    CGeneralPage& page = session.General();
    if (!session.ShowTab(kTabGeneral)) return false;
    session.SetStep("the General page's Status");
    // The sequence runs under its wait box, inside the click on a link already made, after
    // the connect check on one made for it: done once that box has closed.
    const int boxesBefore = session.WaitBoxesClosed();
    page.Click(kStatus);
    if (!session.WaitFor([&] { return page.StatusRunning() == 0 && session.WaitBoxesClosed() > boxesBefore; },
                         kStatusMs))
        return false;

    // The device's type, size and version are what the FW Upgrade page shows; the line is
    // cleared first, so a session's second Status reads what this showing brings.
    CFirmwarePage& firmware = session.Firmware();
    if (firmware.IsCreated()) firmware.SetItemText(firmware::kStatusLine, "");
    session.SetStep("the FW Upgrade page's query of the device's type, size and version");
    if (!session.ShowTab(kTabFirmware)) return false;
    if (!session.WaitFor([&] { return !firmware.ItemText(firmware::kStatusLine).empty(); }, kIdentityMs)) return false;
    const std::string identity = firmware.ItemText(firmware::kStatusLine);
    report.Line(identity);
    for (bool output : {false, true})
        for (int port = 1; port <= kShownPorts; ++port) report.Line(page.ItemText(LineOf(output, port).lineId));
    report.Raw("device", IdentityJson(identity));
    report.Raw("inputs", PortsJson(page, false));
    report.Raw("outputs", PortsJson(page, true));
    return true;
}

std::string CheckBeep(const CtlArgs& args) {
    const std::string& value = Param(args, 0);
    return value == "on" || value == "off" ? "" : "beep takes on or off, not " + value;
}

bool RunBeep(Driver& session, const CtlArgs& args, CtlReport& report) {
    CGeneralPage& page = session.General();
    const bool wanted = Param(args, 0) == "on";
    if (!session.ShowTab(kTabGeneral)) return false;
    session.SetStep("the key beep's answer");
    // Connect asked for the beep state and its answer set the box: a click only if it differs.
    // A garbled answer is none: the box would show its default, not the device.
    if (!page.BeepStateKnown()) return session.Fail(OutcomeKind::TimedOut, "no answer from the device"), false;
    if (page.IsChecked(kBeepCheck) != wanted) {
        page.Click(kBeepCheck);
        if (!session.WaitFor([&] { return page.IsChecked(kBeepCheck) == wanted; }, kBeepAnswerMs)) return false;
    }
    report.Line(std::string("key beep ") + (wanted ? "on" : "off"));
    report.Field("beep", wanted);
    return true;
}

bool RunFactoryReset(Driver& session, const CtlArgs&, CtlReport& report) {
    CGeneralPage& page = session.General();
    if (!session.ShowTab(kTabGeneral)) return false;
    session.SetStep("the factory reset's steps");
    page.Click(kFactoryReset);  // returns once the wait box has closed
    session.WaitFor([] { return false; }, 120'000);
    if (!session.SucceededWith("Set successfully!")) return false;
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
