#pragma once
// The routing as a person watching the simulator reads it: on start and after every switch
// frame, so the program's switches can be followed on the terminal and in the log.

#include <string>

#include "link/command_frame.h"
#include "sim/device_state.h"

namespace mc::simprog {

// "A1 B2 C3 D4": the input each of the device's outputs carries.
std::string RoutingText(const sim::DeviceState& state);

// For a switch frame the device has taken: "switch input 2 to output C: routing A1 B2 C2 D4";
// empty for any other frame.
std::string SwitchReport(const CommandFrame& frame, const sim::DeviceState& state);

}  // namespace mc::simprog
