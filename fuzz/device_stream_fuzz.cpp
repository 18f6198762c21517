// The simulated switcher fed any byte stream: how the stream is cut into reads must not
// change what it answers, and every answer is one well-formed reply frame.

#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/command_frame.h"
#include "sim/matrix_device.h"

namespace {

using mc::sim::DeviceReply;
using mc::sim::MatrixDevice;

std::vector<std::vector<std::uint8_t>> Bytes(const std::vector<DeviceReply>& replies) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const DeviceReply& r : replies) out.push_back(r.bytes);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mc::fuzz::FuzzInput input(data, size);
    // The first byte sets the read sizes of the second device: 1..16 bytes.
    const std::size_t chunk = 1 + input.Byte() % 16;
    const std::span<const std::uint8_t> stream = input.Rest();

    MatrixDevice whole;
    const auto answers = Bytes(whole.Receive(stream));

    MatrixDevice cut;
    std::vector<std::vector<std::uint8_t>> cutAnswers;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto part =
            Bytes(cut.Receive(stream.subspan(at, std::min(chunk, stream.size() - at))));
        cutAnswers.insert(cutAnswers.end(), part.begin(), part.end());
    }
    FUZZ_CHECK(answers == cutAnswers);
    FUZZ_CHECK(whole.FramesReceived() == cut.FramesReceived());
    FUZZ_CHECK(static_cast<std::size_t>(whole.FramesReceived()) <= stream.size() / mc::kFrameSize);

    for (const auto& reply : answers) {
        mc::CommandFrame frame;
        FUZZ_CHECK(reply.size() == mc::kFrameSize && mc::FrameFromBytes(reply, frame));
        FUZZ_CHECK(mc::HasFrameStart(frame) && mc::ChecksumValid(frame));
    }
    return 0;
}
