// Answers that come twice, or late (after the page's retry, so that both come): each step
// takes one, so a Set ends once and a download sends its data header and packet once.

#include "edid_fixture.h"

#include <algorithm>

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using namespace command;
using Strings = std::vector<std::string>;

std::size_t CountOf(const Strings& all, const std::string& one) {
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), one));
}

TEST_F(EdidPageTest, ASetAnsweredLateOrTwiceEndsOnce) {
    for (const bool tcp : {false, true})
        for (const bool late : {true, false}) {
            SCOPED_TRACE(std::string(tcp ? "TCP, " : "serial, ") + (late ? "after the retry" : "twice"));
            page.reset();
            device.Faults() = {};
            tcp ? ShowOnTcp() : ShowOnSerial();
            (late ? device.Faults().lateFor : device.Faults().doubledFor) = {kEdidPrepare, kEdidSetModeAll};
            trace.Clear();
            Select(kModeList, 5);      // "1080p,HD Audio 7.1"
            Select(kSetInputList, 4);  // "All Inputs"
            Press(kSetButton);
            loop.RunFor(30000);

            const Strings sent = SentCommands();
            EXPECT_EQ(CountOf(sent, "03 08 F0 00 00"), late ? 2u : 1u) << trace.Dump();
            EXPECT_EQ(CountOf(sent, "03 01 06 F0 00"), late ? 2u : 1u);
            for (const char* query : {"01 0C 01 00 00", "01 0C 02 00 00", "01 0C 03 00 00", "01 0C 04 00 00"})
                EXPECT_EQ(CountOf(sent, query), 1u) << query;
            EXPECT_EQ(Notices(), Strings{"Set successfully!"});
            EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
            for (int input = 1; input <= 4; ++input) EXPECT_EQ(page->StatusLine(input), "1080p,HD Audio 7.1");
            EXPECT_FALSE(page->Busy());
        }
}

// A doubled "Prepare done" and a doubled "ready": the request, the data header and the
// packet each go once, and the device keeps the file's EDID.
TEST_F(EdidPageTest, ADownloadWithEveryAnswerDoubledSendsItsPacketOnce) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "serial");
        page.reset();
        device.Faults() = {};
        tcp ? ShowOnTcp() : ShowOnSerial();
        device.Faults().doubledFor = {kEdidPrepare, kEdidDownloadOne, kEdidStatus};
        OpenFile(WriteFile("display.BIN", MakeEdid(1)));
        trace.Clear();
        Select(kDownloadInputList, 0);
        Press(kDownloadButton);
        loop.RunFor(20000);

        const Strings sent = SentCommands();
        EXPECT_EQ(CountOf(sent, "03 07 01 F0 00"), 1u) << trace.Dump();
        EXPECT_EQ(CountOf(sent, "03 07 56 00 00"), 1u);
        const std::vector<TraceEvent> toDevice = trace.Of(TraceKind::ToDevice);
        EXPECT_EQ(std::count_if(toDevice.begin(), toDevice.end(), [](const TraceEvent& e) { return e.bytes.size() == 290; }),
                  1);
        EXPECT_EQ(Notices(), Strings{"Download successfully!"});
        EXPECT_EQ(device.State().downloadedEdid[0], page->Image());
        EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    }
}

}  // namespace
}  // namespace mc::test
