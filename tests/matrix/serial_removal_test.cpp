// The serial device goes away while a page is in the middle of an operation: matrix-sim, the
// far side of COM1, ends and its pseudo-terminal closes. The main window hears of the broken
// port from the reader, every page lets its link go and the General page shows Connect again;
// the operation ends in its own time with nothing left open; once the device is back,
// Connect and the Matrix tab work over the new line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "edid/edid_ids.h"
#include "general/general_ids.h"
#include "matrix/output_table.h"
#include "support/real_links.h"
#include "support/recording_window.h"

namespace mc::test::serial_removal {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;
// The longest give-up of the operations below, with room for its notice.
constexpr int kOperationEndMs = 15'000;

struct Operation {
    const char* name;
    TabIndex tab;
    std::vector<std::string> faults;  // keep the device from answering until it is gone
    void (*start)(Program&);
    bool (*ended)(const Program&);
    // Names the case in the test's name, which otherwise shows the case's addresses.
    friend void PrintTo(const Operation& o, std::ostream* os) { *os << o.name; }
};

const Operation kOperations[] = {
    {"GeneralStatus", kTabGeneral, {"--silent-for", "01:05"},
     [](Program& p) { p.general.Click(general::kStatus); },
     [](const Program& p) { return p.general.StatusRunning() == 0; }},
    {"MatrixSwitch", kTabMatrix, {"--silent-for", "02:03"},
     [](Program& p) { p.matrix.Click(kOutputs[0].inputs[3]); },
     [](const Program& p) { return p.matrix.matrixBusy == 0; }},
    {"EdidSet", kTabEdid, {"--silent-for", "03:01", "--silent-for", "03:02"},
     [](Program& p) { p.edid.Click(edid::kSetButton); },
     [](const Program& p) { return !p.edid.Busy(); }},
};

bool StartSim(SimProcess& sim, const TempDir& dir, const std::string& routing, const std::vector<std::string>& faults) {
    const std::string ip = OwnLoopbackAddress();
    std::vector<std::string> args{"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--routing", routing};
    args.insert(args.end(), faults.begin(), faults.end());
    return sim.Start(args, dir.Path());
}

class SerialDeviceRemoved : public ::testing::TestWithParam<Operation> {};

TEST_P(SerialDeviceRemoved, EveryPageLetsTheLinkGoAndConnectWorksOnceTheDeviceIsBack) {
    const Operation& operation = GetParam();
    TempDir dir;
    auto sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(StartSim(*sim, dir, "2222", operation.faults)) << sim->Output();
    ::setenv("MATRIX_PORT_MAP", dir.Path().c_str(), 1);

    RealLinks links;
    {
        Program& program = links.OpenMainWindow();
        CGeneralPage& general = program.general;
        CMatrixPage& matrix = program.matrix;
        const auto settle = [&] { links.loop.RunUntil([] { return false; }, 300); };
        const auto showMatrixAndReadBack = [&] {
            links.ShowTab(kTabMatrix);
            return links.loop.RunUntil([&] { return matrix.matrixBusy == 1; }, kWaitMs) &&
                   links.loop.RunUntil([&] { return matrix.matrixBusy == 0; }, kWaitMs);
        };
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);
        if (operation.tab == kTabMatrix) {
            ASSERT_TRUE(showMatrixAndReadBack());
            ASSERT_EQ(matrix.Display(1).Text(), "2");
        } else if (operation.tab != kTabGeneral) {
            links.ShowTab(operation.tab);
            settle();
        }

        // The device goes away shortly after the operation started; an operation that holds
        // a wait box runs the loop from inside its click.
        RecordingWindow alarm(links.loop);
        bool wentAwayMidOperation = false;
        alarm.onTimer = [&](int id) {
            alarm.KillTimer(id);
            wentAwayMidOperation = !operation.ended(program);
            sim->Terminate();
        };
        alarm.SetTimer(1, 100);
        operation.start(program);
        ASSERT_TRUE(links.loop.RunUntil([&] { return links.state.comOpen == 0; }, kWaitMs)) << "the broken port is noticed";
        EXPECT_TRUE(wentAwayMidOperation);
        EXPECT_EQ(general.ItemText(general::kSerialConnect), "Connect");
        EXPECT_TRUE(links.loop.RunUntil(
            [&] { return operation.ended(program) && links.state.noticeShown == 0; }, kOperationEndMs))
            << "the operation ends and its notice closes";

        // The device is back, on a new line under the same name.
        sim = std::make_unique<SimProcess>();
        ASSERT_TRUE(StartSim(*sim, dir, "3333", {})) << sim->Output();
        links.ShowTab(kTabGeneral);
        settle();
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);
        EXPECT_EQ(general.ItemText(general::kSerialConnect), "Disconnect");
        ASSERT_TRUE(showMatrixAndReadBack());
        for (int k = 1; k <= kShownPorts; ++k) EXPECT_EQ(matrix.Display(k).Text(), "3") << k;
        EXPECT_EQ(links.state.noticeShown, 0);
        program.main.Close();
    }
    ::unsetenv("MATRIX_PORT_MAP");
    sim->Terminate();
}

INSTANTIATE_TEST_SUITE_P(MidOperation, SerialDeviceRemoved, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mc::test::serial_removal
