/*
 * Answers command frames for the simulated switcher. FindCommand turns a group and command into a
 * table row, and the row's handler reads the request body, reads or changes DeviceState and builds
 * a reply under the request's own key. Most outcomes carry that reply at once; an EDID data header
 * instead announces a raw transfer and names the function that answers it when the bytes are in.
 * The download steps are linked by edidDownloadTarget, which the request sets and the packet uses
 * up. A command frame refused with a failure result leaves the state as it was.
 */
#include "sim/device_commands.h"

#include <algorithm>
#include <array>
#include <utility>

namespace mc::sim {
namespace {

// Reply bytes that no program reads are 0.
constexpr std::uint8_t kEnabled = 0x0F;   // as the set commands carry it
// Not interchangeable with kOff: SetFlag takes 0x0F or 0xF0 and refuses 0xFF, while the IR and
// beep state replies report off as 0xFF.
constexpr std::uint8_t kDisabled = 0xF0;  // in a set command
constexpr std::uint8_t kOff = 0xFF;       // in a state reply: not connected / disabled
constexpr std::uint8_t kConnected = 0x01; // any value but 0xFF reads as connected

std::uint8_t Command(const CommandFrame& f) { return f[kFrameCommand]; }

// Must hold before n - 1u is used as an index, since 0 would wrap to a huge value. The bound is
// the array size, 8, not the state's input or output count, so port 5 passes even on a 4x4 device.
bool IsPort(std::uint8_t n) { return n >= 1 && n <= kMaxPorts; }

// Completes a command in one step: the reply repeats the request's group and command, and the zero
// size and null handler say that no raw bytes follow.
CommandOutcome Answer(const CommandFrame& f, const FrameBody& body = {}) {
    return {BuildFrame(KeyOf(f), body), 0, nullptr};
}

// --- status queries (group 01) --------------------------------------------------------------

CommandOutcome DeviceType(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p1 = s.deviceType});
}
CommandOutcome MatrixSize(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p1 = s.inputs, .p3 = s.outputs});
}
CommandOutcome Version(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p1 = s.versionMajor, .p3 = s.versionMinor});
}
// The range test short-circuits the array access, so port 0 or 9 reads as not connected instead of
// indexing outside the array.
std::uint8_t PortState(const std::array<bool, kMaxPorts>& connected, std::uint8_t n) {
    return IsPort(n) && connected[n - 1u] ? kConnected : kOff;
}
CommandOutcome InputConnection(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p1 = BodyOf(f).p1, .p3 = PortState(s.inputConnected, BodyOf(f).p1)});
}
CommandOutcome OutputConnection(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p1 = BodyOf(f).p1, .p3 = PortState(s.outputConnected, BodyOf(f).p1)});
}
// The eight identification characters fill bytes 4..11.
CommandOutcome Identification(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    const auto& id = s.identification;
    auto c = [&](int i) { return static_cast<std::uint8_t>(id[static_cast<std::size_t>(i)]); };
    return {BuildFrame(KeyOf(f), {.p1 = c(0), .p2 = c(1), .p3 = c(2), .p4 = c(3), .p5 = c(4), .p6 = c(5), .p7 = c(6), .p8 = c(7)}), 0, nullptr};
}
CommandOutcome IrState(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p3 = s.irControl ? kEnabled : kOff});
}
CommandOutcome BeepState(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    return Answer(f, {.p3 = s.keyBeep ? kEnabled : kOff});
}
CommandOutcome EdidStatus(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // The code sits one place below the port number, so input 3 reads edidCode[2]; a number
    // outside 1..8 gets 0xFF.
    return Answer(f, {.p1 = BodyOf(f).p1, .p3 = IsPort(BodyOf(f).p1) ? s.edidCode[BodyOf(f).p1 - 1u] : kOff});
}

// --- routing (group 02) -------------------------------------------------------------------

CommandOutcome RoutingQuery(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // An output outside 1..8 is answered with 0, which cannot be mistaken for an input because
    // inputs count from 1.
    return Answer(f, {.p1 = BodyOf(f).p1, .p3 = IsPort(BodyOf(f).p1) ? s.routing[BodyOf(f).p1 - 1u] : std::uint8_t{0}});
}
// Switch: input in byte 4, output in byte 6; the acknowledgement names the output in byte 6
// and carries the result in byte 4.
CommandOutcome Switch(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsPort(BodyOf(f).p1) || !IsPort(BodyOf(f).p3)) return Answer(f, {.p1 = kResultFailed, .p3 = BodyOf(f).p3});
    // Reached only when both numbers are valid. Input 3 to output 2 stores 3 in routing[1]; the
    // other outputs keep their inputs, and one input may feed several outputs.
    s.routing[BodyOf(f).p3 - 1u] = BodyOf(f).p1;
    return Answer(f, {.p1 = kResultOk, .p3 = BodyOf(f).p3});
}

// --- EDID (group 03) ----------------------------------------------------------------------

CommandOutcome EdidPrepare(DeviceState&, const DeviceFaults&, const CommandFrame& f) { return Answer(f); }
// The panel switch decides whether the program may change EDIDs at all.
CommandOutcome EdidSettingCheck(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // The flag is reported in the sense of "locked": 0x0F says the panel switch blocks changes, 0
    // that it does not.
    return Answer(f, {.p1 = s.edidSwitchLocked ? kEnabled : std::uint8_t{0}});
}
// Modes are 1..15 in a command but stored as 0..14. Refusing 0 keeps the subtraction from wrapping
// to 255, and refusing 16 keeps a mode from being stored as 15, the code for a copy from output A.
bool IsMode(std::uint8_t m) { return m >= 1 && m <= 15; }
CommandOutcome SetModeAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!IsMode(BodyOf(f).p1)) return Answer(f, {.p1 = kResultFailed});
    // Fills all eight entries, whatever number of inputs the state reports.
    s.edidCode.fill(static_cast<std::uint8_t>(BodyOf(f).p1 - 1));
    return Answer(f);
}
CommandOutcome SetModeOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // Byte 4 is the mode and byte 6 the input. Mode 4 for input 2 stores code 3 in edidCode[1].
    if (!IsMode(BodyOf(f).p1) || !IsPort(BodyOf(f).p3)) return Answer(f, {.p1 = kResultFailed, .p3 = BodyOf(f).p3});
    s.edidCode[BodyOf(f).p3 - 1u] = static_cast<std::uint8_t>(BodyOf(f).p1 - 1);
    return Answer(f, {.p1 = kResultOk, .p3 = BodyOf(f).p3});
}
CommandOutcome DefaultAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    s.edidCode.fill(kDefaultEdidCode);
    return Answer(f);
}
CommandOutcome DefaultOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // The request has the input in byte 4, where SetModeOne has the mode, but the acknowledgement
    // names it in byte 6 as the other single-input commands do.
    if (!IsPort(BodyOf(f).p1)) return Answer(f, {.p1 = kResultFailed, .p3 = BodyOf(f).p1});
    s.edidCode[BodyOf(f).p1 - 1u] = kDefaultEdidCode;
    return Answer(f, {.p1 = kResultOk, .p3 = BodyOf(f).p1});
}
// Copying needs a display on the output to read its EDID from.
bool CanCopyFrom(const DeviceState& s, std::uint8_t o) { return IsPort(o) && s.outputConnected[o - 1u]; }
// Output 1 gives code 15 and output 4 gives 18. Callers check CanCopyFrom first, so o is at least
// 1.
std::uint8_t CopiedCode(std::uint8_t o) { return static_cast<std::uint8_t>(kEdidCopiedFromOutputA + o - 1); }
CommandOutcome CopyAll(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    if (!CanCopyFrom(s, BodyOf(f).p1)) return Answer(f, {.p1 = kResultFailed});
    s.edidCode.fill(CopiedCode(BodyOf(f).p1));
    return Answer(f);
}
CommandOutcome CopyOne(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // Byte 4 is the source output, byte 6 the receiving input. Copying output 2 to input 3 stores
    // code 16 in edidCode[2]; only this code changes, and downloadedEdid keeps its bytes.
    if (!CanCopyFrom(s, BodyOf(f).p1) || !IsPort(BodyOf(f).p3)) return Answer(f, {.p1 = kResultFailed, .p3 = BodyOf(f).p3});
    s.edidCode[BodyOf(f).p3 - 1u] = CopiedCode(BodyOf(f).p1);
    return Answer(f, {.p1 = kResultOk, .p3 = BodyOf(f).p3});
}

// Download (03 06 all inputs, 03 07 one input): a request (byte 5 F0) is answered "ready"
// (AA, byte 7 0) and names the target; the data header (56, byte 7 1) is answered only after
// its packet, with the result in byte 4 and 1 in byte 7. The packet's bytes 1..256 are the
// EDID; the target's inputs take it and report it as downloaded.
constexpr std::uint8_t kDownloadReady = 0xAA;
constexpr std::uint8_t kDownloadHeader = 0x56;
constexpr std::size_t kPacketEdidOffset = 1;
// Runs after the raw bytes have arrived. The header frame is passed along so that the reply
// carries the command, all inputs or one, that announced the packet.
CommandFrame EdidDownloadPacket(DeviceState& s, const CommandFrame& header, std::span<const std::uint8_t> raw) {
    // Taken and cleared before any check, so one ready answer covers one packet. A repeated
    // packet, or one after a packet that was too short, is refused until a new request sets the
    // target.
    const std::uint8_t target = std::exchange(s.edidDownloadTarget, 0);
    const auto reply = [&](std::uint8_t result) { return BuildFrame(KeyOf(header), {.p1 = result, .p4 = 1}); };
    // The copy below reads bytes 1..256, so at least 257 must be present. Whatever follows them in
    // the 290-byte packet is not examined.
    if (target == 0 || raw.size() < kPacketEdidOffset + kEdidSize) return reply(kEdidNotSupported);
    for (std::uint8_t input = 1; input <= kMaxPorts; ++input) {
        // 0xFE lets every input through; any other target matches exactly one, as EdidDownload
        // stored it only after checking it was a port.
        if (target != kEdidAllInputs && target != input) continue;
        std::copy_n(raw.begin() + kPacketEdidOffset, kEdidSize, s.downloadedEdid[input - 1u].begin());
        s.edidCode[input - 1u] = kEdidDownloadedCode;
    }
    return reply(kResultOk);
}
CommandOutcome EdidDownload(DeviceState& s, const DeviceFaults&, const CommandFrame& f) {
    // Tested before the target checks, because 0x56 is neither a port nor 0xFE and would be
    // refused as one. The 290 bytes are announced even if no request came first;
    // EdidDownloadPacket then refuses them after they have been consumed.
    if (BodyOf(f).p1 == kDownloadHeader && BodyOf(f).p4 == 1) return {std::nullopt, kEdidDownloadPacketSize, EdidDownloadPacket};
    const bool all = Command(f) == command::kEdidDownloadAll.command;
    // The all-inputs command accepts only 0xFE as its target and the single-input command only
    // 1..8. A refusal keeps the target of an earlier request.
    if (all ? BodyOf(f).p1 != kEdidAllInputs : !IsPort(BodyOf(f).p1)) return Answer(f, {.p1 = kResultFailed});
    s.edidDownloadTarget = BodyOf(f).p1;
    return Answer(f, {.p1 = kDownloadReady});
}

// --- IR and key beep (groups 05, 06): the acknowledgement carries the result in byte 6 --------

CommandOutcome SetFlag(bool& flag, const CommandFrame& f) {
    // A value that is neither on nor off is refused before the flag is touched, so it cannot be
    // taken for off.
    if (BodyOf(f).p1 != kEnabled && BodyOf(f).p1 != kDisabled) return Answer(f, {.p3 = kResultFailed});
    flag = BodyOf(f).p1 == kEnabled;
    return Answer(f, {.p3 = kResultOk});
}
CommandOutcome SetIr(DeviceState& s, const DeviceFaults&, const CommandFrame& f) { return SetFlag(s.irControl, f); }
CommandOutcome SetBeep(DeviceState& s, const DeviceFaults&, const CommandFrame& f) { return SetFlag(s.keyBeep, f); }

// The firmware group (20) is the firmware receiver's (firmware_receiver.h).

using namespace command;

// EdidDownload serves two rows and tells them apart by the frame's command byte. A new command
// needs a row here, or FindCommand returns null for it.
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

// Linear search in which the first matching row wins. The returned pointer refers to the constant
// table, so it stays valid and the caller does not own it.
const CommandRow* FindCommand(CommandKey key) {
    auto it = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandRow& r) { return r.key == key; });
    return it == kCommands.end() ? nullptr : &*it;
}

CommandFrame UnknownCommandReply(const CommandFrame& frame) {
    return BuildFrame(KeyOf(frame), {.p1 = 0xFF});
}

}  // namespace mc::sim
