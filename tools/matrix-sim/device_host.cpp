/*
 * Passes link bytes to the device model one at a time and logs what they turned out to be.
 * Completed frames are logged together with the switch report, if there is one; completed raw
 * transfers are logged and go to the store. The replies of the single bytes are joined in order
 * for the caller.
 */
#include "device_host.h"

#include <cstdio>

#include "routing_report.h"

namespace mc::simprog {

std::vector<sim::DeviceReply> DeviceHost::Feed(std::int64_t nowUs, std::string_view link,
                                               std::span<const std::uint8_t> bytes, bool tcp) {
    std::vector<sim::DeviceReply> replies;
    for (std::uint8_t b : bytes) {
        if (tcp && device_.ConnectionDropDue()) break;
        const CommandFrame* rawBefore = device_.RawTransferCommand();
        // Copied before Receive(), which may end the transfer and with it the command the pointer
        // leads to.
        const CommandFrame rawCommand = rawBefore ? *rawBefore : CommandFrame{};
        std::vector<sim::DeviceReply> out = device_.Receive(std::span(&b, 1));
        Received(nowUs, link, b, out, rawBefore ? &rawCommand : nullptr);
        replies.insert(replies.end(), out.begin(), out.end());
    }
    return replies;
}

void DeviceHost::Received(std::int64_t nowUs, std::string_view link, std::uint8_t b,
                          const std::vector<sim::DeviceReply>& replies, const CommandFrame* rawCommand) {
    // The state before the byte decides: the byte that completes a command opening a transfer
    // still counts as frame data, and the transfer's last byte as raw.
    if (rawCommand == nullptr) {
        if (std::optional<sim::StreamChunk> chunk = frames_.Push(b)) {
            CommandFrame frame{};
            FrameFromBytes(chunk->bytes, frame);
            log_.Bytes(nowUs, link, ChecksumValid(frame) ? "rx frame" : "rx frame, bad checksum", chunk->bytes);
            if (std::string report = SwitchReport(frame, device_.State()); !report.empty()) {
                std::printf("matrix-sim: %s\n", report.c_str());
                std::fflush(stdout);
                log_.Event(nowUs, link, report);
            }
        }
        return;
    }
    raw_.push_back(b);
    if (device_.RawTransferCommand() != nullptr) return;

    log_.Bytes(nowUs, link, "rx raw", raw_);
    // Stays all zero when the last raw byte brought no reply.
    CommandFrame answer{};
    if (!replies.empty()) FrameFromBytes(replies.front().bytes, answer);
    if (std::string note = store_.Keep(*rawCommand, raw_, answer); !note.empty()) {
        std::fprintf(stderr, "matrix-sim: %s\n", note.c_str());
        log_.Event(nowUs, link, note);
    }
    raw_.clear();
}

}  // namespace mc::simprog
