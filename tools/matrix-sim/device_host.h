#pragma once
// The one switcher behind every link. Bytes from a link are fed to the device model one by
// one, so that the log shows each frame and raw transfer as the device took it, raw
// transfers reach the store, and a TCP link can stop at the frame after which the
// connection is to be dropped.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim/command_stream.h"
#include "sim/matrix_device.h"
#include "traffic_log.h"
#include "transfer_store.h"

namespace mc::simprog {

class DeviceHost {
public:
    DeviceHost(sim::MatrixDevice& device, TrafficLog& log, TransferStore& store)
        : device_(device), log_(log), store_(store) {}

    sim::MatrixDevice& Device() { return device_; }
    // A new TCP connection: the device and the log's framing both start afresh.
    void ConnectionOpened() {
        device_.ConnectionOpened();
        frames_ = {};
        raw_.clear();
    }

    // Feeds the bytes that arrived on `link` at `nowUs` and returns the device's replies. With
    // `tcp`, feeding stops as soon as the connection's frame limit is reached; the bytes
    // after that are lost with the connection.
    std::vector<sim::DeviceReply> Feed(std::int64_t nowUs, std::string_view link, std::span<const std::uint8_t> bytes,
                                       bool tcp);

private:
    void Received(std::int64_t nowUs, std::string_view link, std::uint8_t b,
                  const std::vector<sim::DeviceReply>& replies, const CommandFrame* rawCommandBefore);

    sim::MatrixDevice& device_;
    TrafficLog& log_;
    TransferStore& store_;
    sim::CommandStream frames_;  // splits what the device takes as frames, for the log
    std::vector<std::uint8_t> raw_;
};

}  // namespace mc::simprog
