// A session runs the pages exactly as the window does: the same frames, boxes and busy
// reports at the same times after the operator's click, whether a person clicks (the
// window's harness: the assembled program clicked on the virtual clock) or the driver does.

#include <functional>
#include <set>

#include "edid/edid_ids.h"
#include "general/general_ids.h"
#include "matrix/output_table.h"
#include "program/program.h"
#include "support/hex_text.h"
#include "driver_fixture.h"

namespace mc::test {
namespace {

struct TimelineCase {
    const char* name;
    std::set<CommandKey> silent;
    std::set<CommandKey> standby;
    CommandKey operation;  // the frame the click sends
    // The operator's clicks in the window, on the page shown after connecting.
    std::function<void(Program& p, VirtualEventLoop& loop)> inWindow;
    std::vector<std::string> words;  // the same as a session's command
    std::map<std::string, std::string> options;
};

void PrintTo(const TimelineCase& c, std::ostream* out) { *out << c.name; }

void ShowTab(Program& p, VirtualEventLoop& loop, TabIndex tab) {
    p.main.MouseDown(CMainDlg::kTabLabelIds[tab]);
    loop.RunFor(3000);  // the page takes up the link and reads what it shows
}

void SetEdidMode(Program& p, VirtualEventLoop& loop) {
    ShowTab(p, loop, kTabEdid);
    p.edid.SelectItem(edid::kModeList, 0);
    driver::ChooseListEntry(p.edid, edid::kSetInputList, "IN1");
    p.edid.Click(edid::kSetButton);
}

const TimelineCase kCases[] = {
    {"a switch that times out", {command::kSwitch}, {}, command::kSwitch,
     [](Program& p, VirtualEventLoop& loop) {
         ShowTab(p, loop, kTabMatrix);
         p.matrix.Click(matrix::kOutputs[1].inputs[1]);
     },
     {"route", "2", "B"}, {}},
    {"an EDID set", {}, {}, command::kEdidSetModeOne, SetEdidMode, {"edid", "set", "1"}, {{"--input", "1"}}},
    {"a standby reply", {}, {command::kEdidSetModeOne}, command::kEdidSetModeOne, SetEdidMode,
     {"edid", "set", "1"}, {{"--input", "1"}}},
};

// What the pages did from the operation's frame to the last box closed, in time after it.
std::vector<std::string> Timeline(const Trace& trace, CommandKey operation) {
    std::vector<std::string> lines;
    std::int64_t start = -1;
    std::size_t lastClosed = 0;
    for (const TraceEvent& e : trace.Events()) {
        const bool isOperation = e.kind == TraceKind::ToDevice && e.bytes.size() > 3 &&
                                 e.bytes[2] == operation.group && e.bytes[3] == operation.command;
        if (start < 0 && !isOperation) continue;
        if (start < 0) start = e.timeMs;
        std::string line = std::to_string(e.timeMs - start) + " ms " + std::to_string(static_cast<int>(e.kind)) +
                           " " + e.text + " " + HexText(e.bytes) + " " + std::to_string(e.value);
        lines.push_back(line);
        if (e.kind == TraceKind::NoticeClosed || e.kind == TraceKind::WaitClosed) lastClosed = lines.size();
    }
    lines.resize(lastClosed);
    return lines;
}

class WindowTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(WindowTimeline, IsTheSameInTheWindowAndInASession) {
    const TimelineCase& c = GetParam();
    std::vector<std::string> inWindow;
    {
        VirtualEventLoop loop;
        Trace trace{loop};
        loop.SetTrace(&trace);
        sim::MatrixDevice device;
        sim::SimNetwork network{loop};
        sim::SimSerialPorts ports{loop};
        ports.Attach(kDevicePort, device);
        driver::DriverDialogs dialogs;
        Program p(loop, network, ports, &dialogs);
        p.main.Open();
        p.general.Click(general::kSerialModeRadio);
        loop.RunFor(1000);  // the port list shows COM3
        ASSERT_TRUE(driver::ChooseListEntry(p.general, general::kPortList, "COM" + std::to_string(kDevicePort)));
        p.general.Click(general::kSerialConnect);
        loop.RunFor(1000);
        device.Faults().silentFor = c.silent;
        device.Faults().standbyFor = c.standby;
        c.inWindow(p, loop);
        loop.RunFor(20'000);
        inWindow = Timeline(trace, c.operation);
        p.main.Close();
    }
    std::vector<std::string> inSession;
    {
        struct Session : DriverFixture {
            void TestBody() override {}
        } session;
        session.Run({"status"});
        session.device.Faults().silentFor = c.silent;
        session.device.Faults().standbyFor = c.standby;
        session.Run(c.words, c.options);
        session.loop.RunFor(1000);
        inSession = Timeline(session.trace, c.operation);
    }
    ASSERT_FALSE(inWindow.empty());
    EXPECT_EQ(inSession, inWindow);
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowTimeline, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                             return name;
                         });

}  // namespace
}  // namespace mc::test
