/*
 * Formats the device's routing, and the outcome of a switch frame, as one line of text without a
 * line end.
 */
#include "routing_report.h"

namespace mc::simprog {

namespace {

bool IsPort(int n) { return n >= 1 && n <= sim::kMaxPorts; }
// 1 gives A, 3 gives C; the callers keep n within 1..kMaxPorts.
char OutputLetter(int n) { return static_cast<char>('A' + n - 1); }

}  // namespace

std::string RoutingText(const sim::DeviceState& state) {
    std::string text;
    // Stops at kMaxPorts even if the state names more outputs.
    for (int k = 1; k <= state.outputs && k <= sim::kMaxPorts; ++k) {
        if (!text.empty()) text += ' ';
        text += OutputLetter(k);
        text += std::to_string(state.routing[static_cast<std::size_t>(k - 1)]);
    }
    return text;
}

std::string SwitchReport(const CommandFrame& frame, const sim::DeviceState& state) {
    if (KeyOf(frame) != command::kSwitch) return {};
    const int input = BodyOf(frame).p1;
    const int output = BodyOf(frame).p3;
    // Checked before the output is turned into a letter, which a number out of range does not
    // have.
    if (!IsPort(input) || !IsPort(output))
        return "switch refused: input " + std::to_string(input) + ", output " + std::to_string(output);
    return "switch input " + std::to_string(input) + " to output " + OutputLetter(output) + ": routing " +
           RoutingText(state);
}

}  // namespace mc::simprog
