#include "sim/matrix_device.h"

namespace mc::sim {

std::vector<DeviceReply> MatrixDevice::Receive(std::span<const std::uint8_t> bytes) {
    std::vector<DeviceReply> replies;
    for (std::uint8_t b : bytes) {
        std::optional<StreamChunk> chunk = stream_.Push(b);
        if (!chunk) continue;
        std::vector<std::uint8_t> out;
        if (chunk->raw) {
            if (rawHandler_) out = Finish(KeyOf(rawCommand_), rawHandler_(state_, rawCommand_, chunk->bytes));
            rawHandler_ = nullptr;
        } else {
            CommandFrame frame;
            FrameFromBytes(chunk->bytes, frame);
            // A corrupted frame is ignored, as a real device does; the sender's retry covers it.
            if (!ChecksumValid(frame)) continue;
            ++framesReceived_;
            ++framesThisConnection_;
            out = Answer(frame);
        }
        if (!out.empty()) replies.push_back({faults_.replyLatencyMs, std::move(out)});
    }
    return replies;
}

std::vector<std::uint8_t> MatrixDevice::Answer(const CommandFrame& frame) {
    const CommandKey key = KeyOf(frame);
    if (rebootFramesLeft_ > 0) {
        if (!faults_.neverBackFromReboot) --rebootFramesLeft_;
        return {};
    }
    if (faults_.silentAfterFrames >= 0 && framesReceived_ > faults_.silentAfterFrames) return {};
    if (faults_.silentFor.count(key)) return {};
    if (state_.standby || faults_.standbyFor.count(key)) return Finish(key, BuildFrame(command::kStandbyReport));

    const CommandRow* row = FindCommand(key);
    CommandOutcome outcome = row ? row->handler(state_, faults_, frame) : CommandOutcome{UnknownCommandReply(frame)};
    if (outcome.rawBytes > 0) {
        stream_.ExpectRaw(outcome.rawBytes);
        rawCommand_ = frame;
        rawHandler_ = outcome.onRaw;
        return {};
    }
    return Finish(key, *outcome.reply);
}

std::vector<std::uint8_t> MatrixDevice::Finish(CommandKey key, CommandFrame reply) const {
    if (faults_.wrongChecksumFor.count(key)) ++reply[kFrameChecksum];
    return {reply.begin(), reply.end()};
}

}  // namespace mc::sim
