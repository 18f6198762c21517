// Replies that come twice, or late: a slow device answers a command after the page's own
// retry went out, a noisy line or a relay repeats a frame. Each answer counts once, for the
// step that waits for it, so the device holds the image the page sent, or the upgrade fails.

#include "firmware/firmware_fixture.h"

#include "sim/device_faults.h"

namespace mc::test {
namespace {

using namespace command;

struct RepeatCase {
    const char* name;
    std::set<CommandKey> doubled;
    std::set<CommandKey> late;
    int tcpSplitBytes = 0;
};

// Every reply of part 1 (the start, both prepares, every block acknowledgement) doubled, the
// TCP copies split in pieces; or each held back until the page's retry of its command went
// out, so that the device's answers to both arrive.
const RepeatCase kCases[] = {
    {"every part 1 reply doubled", {kFirmwarePart1}, {}},
    {"every part 1 reply doubled and split", {kFirmwarePart1}, {}, 5},
    {"every part 1 reply answered after the retry", {}, {kFirmwarePart1}},
};

TEST_F(FirmwarePageTest, RepeatedOrLateAnswersCarryTheImageWhole) {
    const Bytes data = CountingPart1(6000, 11);
    for (const bool tcp : {false, true})
        for (const RepeatCase& c : kCases) {
            SCOPED_TRACE(std::string(tcp ? "TCP, " : "serial, ") + c.name);
            page.reset();
            device = sim::MatrixDevice{};
            tcp ? ShowOnTcp() : ShowOnSerial();
            device.Faults().doubledFor = c.doubled;
            device.Faults().lateFor = c.late;
            device.Faults().tcpSplitBytes = c.tcpSplitBytes;
            trace.Clear();
            OpenImage({{data, {}, {}, {}}});
            Upgrade();
            loop.RunFor(400000);

            EXPECT_EQ(Messages(), kSuccessMessages) << trace.Dump();
            const Bytes& received = device.Firmware().Received(1);
            ASSERT_EQ(received.size(), 24u * 256) << "blocks 0..23, each once in its place";
            EXPECT_TRUE(std::equal(data.begin(), data.end(), received.begin()));
        }
}

}  // namespace
}  // namespace mc::test
