// The General page's commands: Status, the key beep and the factory reset.

#include "ctl_commands.h"
#include "general/general_ids.h"
#include "general/status_table.h"

namespace mc::ctl {

namespace {

using namespace general;

// The session's bound on the beep's answer: the page itself waits for ever.
constexpr int kBeepAnswerMs = 3000;
// Start of a status run: the page asks its first query 200 ms after the click.
constexpr int kStatusStartMs = 1000;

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

    const std::string device = page.ItemText(kDeviceField);
    const std::string version = page.ItemText(kVersionField);
    report.Line("Device: " + device);
    report.Line("Version: " + version);
    for (bool output : {false, true})
        for (int port = 1; port <= kShownPorts; ++port) report.Line(page.ItemText(LineOf(output, port).lineId));
    report.Field("device", device);
    report.Field("version", version);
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
     "Runs the General page's Status: the device type and size, its version, and which inputs\n"
     "have a source and which outputs a display connected.",
     true, 70, NoCheck, RunStatus},
    {{"beep"}, {"on|off"}, {}, "on|off", "Switches the key beep of the switcher on or off.", true, 10, CheckBeep, RunBeep},
    {{"factory-reset"}, {}, {}, "",
     "Resets the switcher to its factory settings, as the General page's Factory Reset does.", true, 130, NoCheck,
     RunFactoryReset},
};

}  // namespace

std::span<const CommandRow> GeneralCommands() { return kRows; }

}  // namespace mc::ctl
