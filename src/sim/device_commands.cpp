#include "sim/device_commands.h"

#include <algorithm>
#include <array>
#include <utility>

namespace mc::sim {
namespace {

// Reply bytes that no program reads are 0.
constexpr std::uint8_t kEnabled = 0x0F;   // as the set commands carry it
constexpr std::uint8_t kDisabled = 0xF0;  // in a set command
constexpr std::uint8_t kOff = 0xFF;       // in a state reply: not connected / disabled
constexpr std::uint8_t kConnected = 0x01; // any value but 0xFF reads as connected

std::uint8_t P1(const CommandFrame& f) { return f[kFrameP1]; }
std::uint8_t P3(const CommandFrame& f) { return f[kFrameP3]; }
std::uint8_t Group(const CommandFrame& f) { return f[kFrameGroup]; }
std::uint8_t Command(const CommandFrame& f) { return f[kFrameCommand]; }

bool IsPort(std::uint8_t n) { return n >= 1 && n <= kMaxPorts; }

CommandOutcome Answer(const CommandFrame& f, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t p3 = 0) {
    return {BuildFrame(Group(f), Command(f), p1, p2, p3), 0, nullptr};
}

// --- status queries (group 01) --------------------------------------------------------------

CommandOutcome DeviceType(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, s.deviceType);
}
CommandOutcome MatrixSize(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, s.inputs, 0, s.outputs);
}
CommandOutcome Version(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, s.versionMajor, 0, s.versionMinor);
}
std::uint8_t PortState(const std::array<bool, kMaxPorts>& connected, std::uint8_t n) {
    return IsPort(n) && connected[n - 1u] ? kConnected : kOff;
}
CommandOutcome InputConnection(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, P1(f), 0, PortState(s.inputConnected, P1(f)));
}
CommandOutcome OutputConnection(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, P1(f), 0, PortState(s.outputConnected, P1(f)));
}
// The eight identification characters fill bytes 4..11.
CommandOutcome Identification(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    const auto& id = s.identification;
    auto c = [&](int i) { return static_cast<std::uint8_t>(id[static_cast<std::size_t>(i)]); };
    return {BuildFrame(Group(f), Command(f), c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7)), 0, nullptr};
}
CommandOutcome IrState(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, 0, 0, s.irControl ? kEnabled : kOff);
}
CommandOutcome BeepState(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, 0, 0, s.keyBeep ? kEnabled : kOff);
}
CommandOutcome EdidStatus(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, P1(f), 0, IsPort(P1(f)) ? s.edidCode[P1(f) - 1u] : kOff);
}

// --- routing (group 02) -------------------------------------------------------------------

CommandOutcome RoutingQuery(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, P1(f), 0, IsPort(P1(f)) ? s.routing[P1(f) - 1u] : 0);
}
// Switch: input in byte 4, output in byte 6; the acknowledgement names the output in byte 6
// and carries the result in byte 4.
CommandOutcome Switch(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsPort(P1(f)) || !IsPort(P3(f))) return Answer(f, kResultFailed, 0, P3(f));
    s.routing[P3(f) - 1u] = P1(f);
    return Answer(f, kResultOk, 0, P3(f));
}

// --- EDID (group 03) ----------------------------------------------------------------------

CommandOutcome EdidPrepare(DeviceState&, const DeviceFaults&, const CommandFrame& f) { return Answer(f); }
// The panel switch decides whether the program may change EDIDs at all.
CommandOutcome EdidSettingCheck(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, s.edidSwitchLocked ? kEnabled : 0);
}
bool IsMode(std::uint8_t m) { return m >= 1 && m <= 15; }
CommandOutcome SetModeAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsMode(P1(f))) return Answer(f, kResultFailed);
    s.edidCode.fill(static_cast<std::uint8_t>(P1(f) - 1));
    return Answer(f);
}
CommandOutcome SetModeOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsMode(P1(f)) || !IsPort(P3(f))) return Answer(f, kResultFailed, 0, P3(f));
    s.edidCode[P3(f) - 1u] = static_cast<std::uint8_t>(P1(f) - 1);
    return Answer(f, kResultOk, 0, P3(f));
}
CommandOutcome DefaultAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    s.edidCode.fill(kDefaultEdidCode);
    return Answer(f);
}
CommandOutcome DefaultOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsPort(P1(f))) return Answer(f, kResultFailed, 0, P1(f));
    s.edidCode[P1(f) - 1u] = kDefaultEdidCode;
    return Answer(f, kResultOk, 0, P1(f));
}
// Copying needs a display on the output to read its EDID from.
bool CanCopyFrom(const DeviceState& s, std::uint8_t o) { return IsPort(o) && s.outputConnected[o - 1u]; }
std::uint8_t CopiedCode(std::uint8_t o) { return static_cast<std::uint8_t>(kEdidCopiedFromOutputA + o - 1); }
CommandOutcome CopyAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!CanCopyFrom(s, P1(f))) return Answer(f, kResultFailed);
    s.edidCode.fill(CopiedCode(P1(f)));
    return Answer(f);
}
CommandOutcome CopyOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!CanCopyFrom(s, P1(f)) || !IsPort(P3(f))) return Answer(f, kResultFailed, 0, P3(f));
    s.edidCode[P3(f) - 1u] = CopiedCode(P1(f));
    return Answer(f, kResultOk, 0, P3(f));
}

// Download (03 06 all inputs, 03 07 one input): a request (byte 5 F0) is answered "ready"
// (AA, byte 7 0) and names the target; the data header (56, byte 7 1) is answered only after
// its packet, with the result in byte 4 and 1 in byte 7. The packet's bytes 1..256 are the
// EDID; the target's inputs take it and report it as downloaded.
constexpr std::uint8_t kDownloadReady = 0xAA;
constexpr std::uint8_t kDownloadHeader = 0x56;
constexpr std::size_t kPacketEdidOffset = 1;
CommandFrame EdidPacket(DeviceState& s, const CommandFrame& header, std::span<const std::uint8_t> raw) {
    const std::uint8_t target = std::exchange(s.edidDownloadTarget, 0);
    const auto reply = [&](std::uint8_t result) { return BuildFrame(Group(header), Command(header), result, 0, 0, 1); };
    if (target == 0 || raw.size() < kPacketEdidOffset + kEdidSize) return reply(kEdidNotSupported);
    for (std::uint8_t input = 1; input <= kMaxPorts; ++input) {
        if (target != kEdidAllInputs && target != input) continue;
        std::copy_n(raw.begin() + kPacketEdidOffset, kEdidSize, s.downloadedEdid[input - 1u].begin());
        s.edidCode[input - 1u] = kEdidDownloadedCode;
    }
    return reply(kResultOk);
}
CommandOutcome EdidDownload(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (P1(f) == kDownloadHeader && f[7] == 1) return {std::nullopt, kEdidPacketSize, EdidPacket};
    const bool all = Command(f) == command::kEdidDownloadAll.command;
    if (all ? P1(f) != kEdidAllInputs : !IsPort(P1(f))) return Answer(f, kResultFailed);
    s.edidDownloadTarget = P1(f);
    return Answer(f, kDownloadReady);
}

// --- IR and key beep (groups 05, 06): the acknowledgement carries the result in byte 6 --------

CommandOutcome SetFlag(bool& flag, const CommandFrame& f) {
    if (P1(f) != kEnabled && P1(f) != kDisabled) return Answer(f, 0, 0, kResultFailed);
    flag = P1(f) == kEnabled;
    return Answer(f, 0, 0, kResultOk);
}
CommandOutcome SetIr(DeviceState& s, const DeviceFaults&, const CommandFrame& f) { return SetFlag(s.irControl, f); }
CommandOutcome SetBeep(DeviceState& s, const DeviceFaults&, const CommandFrame& f) { return SetFlag(s.keyBeep, f); }

// The firmware group (20) is the firmware receiver's (firmware_receiver.h).

using namespace command;

constexpr std::array kCommands{
    CommandRow{kDeviceType, DeviceType},
    CommandRow{kMatrixSize, MatrixSize},
    CommandRow{kVersion, Version},
    CommandRow{kInputConnection, InputConnection},
    CommandRow{kOutputConnection, OutputConnection},
    CommandRow{kIdentification, Identification},
    CommandRow{kIrState, IrState},
    CommandRow{kBeepState, BeepState},
    CommandRow{kEdidStatus, EdidStatus},
    CommandRow{kRoutingQuery, RoutingQuery},
    CommandRow{kSwitch, Switch},
    CommandRow{kEdidSetModeAll, SetModeAll},
    CommandRow{kEdidSetModeOne, SetModeOne},
    CommandRow{kEdidCopyAll, CopyAll},
    CommandRow{kEdidCopyOne, CopyOne},
    CommandRow{kEdidDownloadAll, EdidDownload},
    CommandRow{kEdidDownloadOne, EdidDownload},
    CommandRow{kEdidPrepare, EdidPrepare},
    CommandRow{kEdidDefaultAll, DefaultAll},
    CommandRow{kEdidDefaultOne, DefaultOne},
    CommandRow{kEdidSettingCheck, EdidSettingCheck},
    CommandRow{kSetIr, SetIr},
    CommandRow{kSetBeep, SetBeep},
};

}  // namespace

const CommandRow* FindCommand(CommandKey key) {
    auto it = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandRow& r) { return r.key == key; });
    return it == kCommands.end() ? nullptr : &*it;
}

CommandFrame UnknownCommandReply(const CommandFrame& frame) {
    return BuildFrame(frame[kFrameGroup], frame[kFrameCommand], 0xFF);
}

}  // namespace mc::sim
