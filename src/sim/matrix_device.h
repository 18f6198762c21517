#pragma once
// The simulated switcher: fed the program's bytes, it answers every command frame with one
// 13-byte reply (or the standby report), as switched by its fault table. Pure: no threads,
// no clock. Replies carry the delay after which they leave the device, so that every
// transport can pace them on its own clock.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "sim/command_stream.h"
#include "sim/device_commands.h"
#include "sim/device_faults.h"
#include "sim/device_state.h"
#include "sim/firmware_receiver.h"

namespace mc::sim {

struct DeviceReply {
    int delayMs = 0;  // after the command's last byte arrived
    std::vector<std::uint8_t> bytes;
};

class MatrixDevice {
public:
    // Device-type queries a restart leaves unanswered, unless the state says otherwise.
    static constexpr int kRebootSilentQueries = kDefaultRebootFrames;

    explicit MatrixDevice(DeviceState initial = {}) : state_(initial) {}

    std::vector<DeviceReply> Receive(std::span<const std::uint8_t> bytes);

    DeviceState& State() { return state_; }
    DeviceFaults& Faults() { return faults_; }

    // Restart: the device stays silent for the state's rebootSilentFrames frames, then answers
    // again (never, with the neverBackFromReboot fault).
    void Reboot() { rebootFramesLeft_ = state_.rebootSilentFrames; }

    // TCP: a new connection starts afresh, with its own frame count for dropTcpAfterFrames
    // and an empty byte stream: what the last connection left half sent went with it.
    void ConnectionOpened() {
        framesThisConnection_ = 0;
        stream_ = {};
        rawHandler_ = nullptr;
        held_.clear();
    }
    bool ConnectionDropDue() const {
        return faults_.dropTcpAfterFrames >= 0 && framesThisConnection_ >= faults_.dropTcpAfterFrames;
    }

    // Well-formed command frames received so far.
    int FramesReceived() const { return framesReceived_; }

    // The firmware received by part, as the upgrade placed it.
    const FirmwareReceiver& Firmware() const { return firmware_; }

    // The command whose raw transfer (EDID packet, firmware block) is being received, if any.
    const CommandFrame* RawTransferCommand() const { return stream_.InRawTransfer() ? &rawCommand_ : nullptr; }

private:
    std::vector<std::uint8_t> Answer(const CommandFrame& frame);
    std::vector<std::uint8_t> AnswerFirmware(const CommandFrame& frame);
    std::vector<std::uint8_t> TakeRaw(std::span<const std::uint8_t> raw);
    std::vector<std::uint8_t> Finish(CommandKey key, CommandFrame reply) const;

    DeviceState state_;
    DeviceFaults faults_;
    CommandStream stream_;
    CommandFrame rawCommand_{};  // the command whose raw transfer is being received
    RawHandler rawHandler_ = nullptr;
    FirmwareReceiver firmware_;
    int framesReceived_ = 0;
    int framesThisConnection_ = 0;
    int blocksReceived_ = 0;  // firmware blocks, for dropBlockAck
    int rebootFramesLeft_ = 0;
    std::map<CommandKey, std::vector<std::uint8_t>> held_;  // late replies, by command (lateFor)
};

}  // namespace mc::sim
