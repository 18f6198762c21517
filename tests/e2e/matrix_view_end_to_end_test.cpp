// The Matrix page as a person uses it against matrix-sim over either link: the tab shows the
// device's routing, a click on an input button switches, and a device that never answers a
// switch ends in "Time out!".

#include "e2e/program_under_test.h"
#include "matrix/output_table.h"

namespace mc::test::matrix_view_end_to_end {
namespace {

using namespace mc::matrix;

QAbstractButton* InputButton(ProgramUnderTest& p, int output, int input) {
    return qobject_cast<QAbstractButton*>(
        p.Widget(kTabMatrix, kOutputs[static_cast<std::size_t>(output - 1)].inputs[static_cast<std::size_t>(input - 1)]));
}

class MatrixViewEndToEnd : public ::testing::TestWithParam<Link> {};

TEST_P(MatrixViewEndToEnd, ReadsBackTheRoutingAndSwitches) {
    ProgramUnderTest p({"--routing", "4321"}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(p.Connect());
    p.ShowTab(kTabMatrix);
    ASSERT_TRUE(QTest::qWaitFor([&] { return InputButton(p, 4, 1) && InputButton(p, 4, 1)->isChecked(); }, kWaitMs));
    for (int k = 1; k <= kShownPorts; ++k) EXPECT_TRUE(InputButton(p, k, 5 - k)->isChecked()) << k;

    p.Click(InputButton(p, 3, 2));  // input 2 to output C
    ASSERT_TRUE(QTest::qWaitFor([&] { return InputButton(p, 3, 2)->isChecked(); }, kWaitMs));
    EXPECT_FALSE(InputButton(p, 3, 3)->isChecked());
    EXPECT_EQ(p.state.noticeShown, 0);
}

TEST_P(MatrixViewEndToEnd, SilentDeviceEndsTheSwitchInTimeOut) {
    ProgramUnderTest p({"--routing", "1234", "--silent-for", "02:03"}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(p.Connect());
    p.ShowTab(kTabMatrix);
    ASSERT_TRUE(QTest::qWaitFor([&] { return InputButton(p, 4, 4) && InputButton(p, 4, 4)->isChecked(); }, kWaitMs));

    const NoticeWatch timedOut(p.boxes, "Time out!");
    p.Click(InputButton(p, 1, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return timedOut.seen && p.state.noticeShown == 0 && p.matrix.matrixBusy == 0; }, 12'000));
    EXPECT_TRUE(InputButton(p, 1, 1)->isChecked()) << "the group keeps the input the device confirmed";
}

INSTANTIATE_TEST_SUITE_P(Links, MatrixViewEndToEnd, ::testing::ValuesIn(kLinks), LinkParamName);

}  // namespace
}  // namespace mc::test::matrix_view_end_to_end
