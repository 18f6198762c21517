#pragma once
// What the simulated switcher remembers: the state the program's pages read and change.
// Ports are numbered 1..8 on the wire; index 0 of each array is port 1.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mc::sim {

inline constexpr int kMaxPorts = 8;

// EDID status codes: 0..14 the built-in modes, 15..18 copied from output A..D.
inline constexpr std::uint8_t kEdidCopiedFromOutputA = 15;
// The model's choice for what the default EDID reads back as: "1080p,Stereo Audio 2.0".
inline constexpr std::uint8_t kDefaultEdidCode = 3;
// The model's code for an EDID downloaded by the program: one the program names "User define".
inline constexpr std::uint8_t kEdidDownloadedCode = 0x20;
inline constexpr std::size_t kEdidSize = 256;
// The download target meaning every input.
inline constexpr std::uint8_t kEdidAllInputs = 0xFE;

// Frames a restart leaves unanswered unless told otherwise.
inline constexpr int kDefaultRebootFrames = 2;

struct DeviceState {
    // Identity.
    std::uint8_t deviceType = 1;  // 1 HDMI, 2 HDBT, 3 HDMI+HDBT
    std::uint8_t inputs = 4, outputs = 4;
    std::uint8_t versionMajor = 1, versionMinor = 2;
    std::array<char, 8> identification{'M', 'X', '4', '4', '-', 'S', 'I', 'M'};

    // Routing: the input each output carries.
    std::array<std::uint8_t, kMaxPorts> routing{1, 2, 3, 4, 1, 2, 3, 4};
    // A source on the input, a display on the output.
    std::array<bool, kMaxPorts> inputConnected{true, true, true, true, false, false, false, false};
    std::array<bool, kMaxPorts> outputConnected{true, true, true, true, false, false, false, false};
    std::array<std::uint8_t, kMaxPorts> edidCode{kDefaultEdidCode, kDefaultEdidCode, kDefaultEdidCode,
                                                 kDefaultEdidCode, kDefaultEdidCode, kDefaultEdidCode,
                                                 kDefaultEdidCode, kDefaultEdidCode};
    // The EDID switch on the device's panel is not at its "software" position: the device
    // refuses EDID changes from the program.
    bool edidSwitchLocked = false;
    // The input (1..8, or kEdidAllInputs) the last download request was answered ready for;
    // 0: none, so a packet is refused.
    std::uint8_t edidDownloadTarget = 0;
    // The EDID each input was last given by a download.
    std::array<std::array<std::uint8_t, kEdidSize>, kMaxPorts> downloadedEdid{};

    // Settings.
    bool keyBeep = true;
    bool irControl = true;
    // In standby the device answers every frame with the standby report.
    bool standby = false;
    // Frames (the program's device-type queries, 3 s apart) left unanswered while the device
    // restarts after a firmware part.
    int rebootSilentFrames = kDefaultRebootFrames;

    // Network identity, as the search reports it.
    std::array<std::uint8_t, 6> mac{0x00, 0x1C, 0x91, 0x05, 0x44, 0x01};
    std::array<std::uint8_t, 4> ip{192, 168, 0, 100};
    std::array<std::uint8_t, 4> netmask{255, 255, 255, 0};
    std::array<std::uint8_t, 4> gateway{192, 168, 0, 1};
};

}  // namespace mc::sim
