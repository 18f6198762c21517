#include "sim/matrix_device.h"

namespace mc::sim {

std::vector<DeviceReply> MatrixDevice::Receive(std::span<const std::uint8_t> bytes) {
    std::vector<DeviceReply> replies;
    for (std::uint8_t b : bytes) {
        std::optional<StreamChunk> chunk = stream_.Push(b);
        if (!chunk) continue;
        std::vector<std::uint8_t> out;
        CommandKey key;
        if (chunk->raw) {
            key = KeyOf(rawCommand_);
            out = TakeRaw(chunk->bytes);
        } else {
            CommandFrame frame;
            FrameFromBytes(chunk->bytes, frame);
            // A corrupted frame is ignored, as a real device does; the sender's retry covers it.
            if (!ChecksumValid(frame)) continue;
            ++framesReceived_;
            ++framesThisConnection_;
            key = KeyOf(frame);
            out = Answer(frame);
        }
        if (out.empty()) continue;
        // A late device answers a command only once the program has repeated it; the word
        // that a part is written goes out before the restart, which would lose it.
        if (faults_.lateFor.count(key) && rebootFramesLeft_ == 0) {
            const auto held = held_.find(key);
            if (held == held_.end()) {
                held_.emplace(key, std::move(out));
                continue;
            }
            replies.push_back({faults_.replyLatencyMs, std::move(held->second)});
            held_.erase(held);
        }
        replies.push_back({faults_.replyLatencyMs, out});
        if (faults_.doubledFor.count(key)) replies.push_back({faults_.replyLatencyMs, std::move(out)});
    }
    return replies;
}

std::vector<std::uint8_t> MatrixDevice::Answer(const CommandFrame& frame) {
    const CommandKey key = KeyOf(frame);
    // Checked first, so a restarting device is silent even in standby. With 2 frames left, two
    // valid frames are swallowed and the third gets through.
    if (rebootFramesLeft_ > 0) {
        if (!faults_.neverBackFromReboot) --rebootFramesLeft_;
        return {};
    }
    // The count already includes this frame: a limit of 3 lets three frames through and silences
    // the fourth, 0 silences them all, and a negative limit turns the fault off.
    if (faults_.silentAfterFrames >= 0 && framesReceived_ > faults_.silentAfterFrames) return {};
    if (faults_.silentFor.count(key)) return {};
    if (state_.standby || faults_.standbyFor.count(key)) return Finish(key, BuildFrame(command::kStandbyReport));

    if (key.group == command::kFirmwareGroup) return AnswerFirmware(frame);
    const CommandRow* row = FindCommand(key);
    CommandOutcome outcome = row ? row->handler(state_, faults_, frame) : CommandOutcome{UnknownCommandReply(frame)};
    // No reply yet: TakeRaw gives it once all the announced bytes are in. An outcome without raw
    // bytes must hold a reply.
    if (outcome.rawBytes > 0) {
        stream_.ExpectRaw(outcome.rawBytes);
        rawCommand_ = frame;
        rawHandler_ = outcome.onRaw;
        return {};
    }
    return Finish(key, *outcome.reply);
}

// The firmware group is answered by the receiver, which keeps what the upgrade sent.
std::vector<std::uint8_t> MatrixDevice::AnswerFirmware(const CommandFrame& frame) {
    FirmwareReceiver::CommandAnswer answer = firmware_.Command(frame, faults_);
    if (answer.reply) return Finish(KeyOf(frame), *answer.reply);
    stream_.ExpectRaw(kFirmwareBlockSize);
    rawCommand_ = frame;
    rawHandler_ = nullptr;
    return {};
}

std::vector<std::uint8_t> MatrixDevice::TakeRaw(std::span<const std::uint8_t> raw) {
    const CommandKey key = KeyOf(rawCommand_);
    if (key.group == command::kFirmwareGroup) {
        FirmwareReceiver::BlockAnswer answer = firmware_.Block(rawCommand_, raw);
        if (answer.partWritten) Reboot();
        // Counted before comparing, so a value of 3 loses the answer to the third block, although
        // that block was taken and any restart has begun.
        if (++blocksReceived_ == faults_.dropBlockAck) return {};
        return Finish(key, answer.reply);
    }
    std::vector<std::uint8_t> out;
    if (rawHandler_) out = Finish(key, rawHandler_(state_, rawCommand_, raw));
    rawHandler_ = nullptr;
    return out;
}

std::vector<std::uint8_t> MatrixDevice::Finish(CommandKey key, CommandFrame reply) const {
    if (faults_.wrongChecksumFor.count(key)) ++reply[kFrameChecksum];
    return {reply.begin(), reply.end()};
}

}  // namespace mc::sim
