// The Matrix page's commands: one switch, and the routing the page reads back when shown.

#include "ctl_commands.h"
#include "matrix/output_table.h"

namespace mc::ctl {

namespace {

// The page starts its read-back 150 ms after it was shown.
constexpr int kReadbackStartMs = 1000;
// Four queries, each sent once more and then given up: the longest a read-back can take.
constexpr int kReadbackMs = 4 * (5000 + 5000);
constexpr int kSwitchMs = 3000 + 5000;

std::string NoCheck(const CtlArgs&) { return {}; }

// The tab chosen, and the read-back it starts run to its end. A session's later switches
// find the page shown and go straight to their click; `readAgain` reads the routing once
// more, on the page shown over the link it holds, as an operator who stays on the page
// has it (shown anew, the page would open a connection of its own again).
bool ShowMatrixPage(Driver& session, bool readAgain) {
    CMatrixPage& page = session.Matrix();
    const bool shown = session.State().activePage == kPageMatrix;
    if (readAgain || !shown) {
        session.SetStep("the Matrix page's read-back of the routing");
        if (shown) page.StartReadback();
        else if (!session.ShowTab(kTabMatrix)) return false;
        session.Settle([&] { return page.matrixBusy != 0; }, kReadbackStartMs);
    }
    return session.WaitFor([&] { return page.matrixBusy == 0; }, kReadbackMs);
}

std::string CheckRoute(const CtlArgs& args) {
    if (!InputNumber(Param(args, 0))) return "IN is an input 1 ... 4, not " + Param(args, 0);
    if (!OutputNumber(Param(args, 1))) return "OUT is an output A ... D, not " + Param(args, 1);
    return {};
}

bool RunRoute(Driver& session, const CtlArgs& args, CtlReport& report) {
    const int input = *InputNumber(Param(args, 0));
    const int output = *OutputNumber(Param(args, 1));
    if (!ShowMatrixPage(session, false)) return false;
    CMatrixPage& page = session.Matrix();
    session.SetStep("the switch of input " + std::to_string(input) + " to output " + OutputLetter(output));
    page.Click(matrix::kOutputs[static_cast<std::size_t>(output - 1)].inputs[static_cast<std::size_t>(input - 1)]);
    if (!session.WaitFor([&] { return page.matrixBusy == 0; }, kSwitchMs)) return false;
    if (page.CurrentInput(output) != input) {
        session.Fail(OutcomeKind::Refused, "the switcher did not take input " + std::to_string(input) + " to output " + OutputLetter(output));
        return false;
    }
    report.Line("input " + std::to_string(input) + " to output " + OutputLetter(output));
    report.Field("input", input);
    report.Field("output", OutputLetter(output));
    return true;
}

bool RunRouting(Driver& session, const CtlArgs&, CtlReport& report) {
    if (!ShowMatrixPage(session, true)) return false;
    CMatrixPage& page = session.Matrix();
    std::string json = "{";
    for (int output = 1; output <= matrix::kShownPorts; ++output) {
        const int input = page.CurrentInput(output);
        report.Line("output " + OutputLetter(output) + ": input " + std::to_string(input));
        json += (output > 1 ? ", " : "") + JsonString(OutputLetter(output)) + ": " + std::to_string(input);
    }
    report.Raw("routing", json + "}");
    return true;
}

const CommandRow kRows[] = {
    {{"route"}, {"IN", "OUT"}, {}, "IN OUT",
     "Routes input IN (1 ... 4) to output OUT (A ... D), as a click on the Matrix page does;\n"
     "done when the switcher acknowledged it.",
     true, 60, CheckRoute, RunRoute},
    {{"routing"}, {}, {}, "", "The routing the switcher reports: the input each output A ... D carries.", true, 60,
     NoCheck, RunRouting},
};

}  // namespace

std::span<const CommandRow> MatrixCommands() { return kRows; }

}  // namespace mc::ctl
