// The simulator's command line: the input is split into arguments at line breaks. Whatever
// they say, a refusal names what is wrong, and an acceptance leaves only values the
// simulated device can hold.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "sim_options.h"

namespace {

using mc::simprog::SimOptions;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

void CheckAccepted(const SimOptions& o) {
    FUZZ_CHECK(InRange(o.comPort, 0, 19));
    FUZZ_CHECK(InRange(o.lineRate, 0, 4000000));
    FUZZ_CHECK(InRange(o.state.inputs, 1, 8) && InRange(o.state.outputs, 1, 8));
    FUZZ_CHECK(std::all_of(o.state.routing.begin(), o.state.routing.end(),
                           [](int in) { return InRange(in, 1, 8); }));
    FUZZ_CHECK(std::all_of(o.state.edidCode.begin(), o.state.edidCode.end(),
                           [](int c) { return InRange(c, 0, 18); }));
    FUZZ_CHECK(std::all_of(o.state.identification.begin(), o.state.identification.end(),
                           [](char c) { return c >= 0x20 && c < 0x7F; }));
    FUZZ_CHECK(InRange(o.faults.replyLatencyMs, 0, 600000));
    FUZZ_CHECK(InRange(o.faults.refuseUpgradePart, 0, 4));
    FUZZ_CHECK(o.faults.dropBlockAck >= 0);
    FUZZ_CHECK(o.faults.silentAfterFrames >= -1 && o.faults.dropTcpAfterFrames >= -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments cannot hold a NUL; it splits them like a line break.
    std::vector<std::string> args{"matrix-sim"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (size > 0) args.push_back(std::move(current));

    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    SimOptions options;
    std::string error;
    if (mc::simprog::ParseOptions(static_cast<int>(args.size()), argv.data(), options, error)) {
        FUZZ_CHECK(error.empty());
        CheckAccepted(options);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    return 0;
}
