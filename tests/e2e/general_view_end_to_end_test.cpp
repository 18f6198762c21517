// The General page as a person uses it against matrix-sim: TCP Control Mode, the device's
// address typed, Connect, Status and the beep setting.

#include "e2e/program_under_test.h"

namespace mc::test {
namespace {

using namespace mc::general;

TEST(GeneralViewEndToEnd, ConnectOverTcpShowsStatusAndChangesTheBeep) {
    ProgramUnderTest p({"--output-states", "1101"});
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(p.ConnectOverTcp());
    EXPECT_EQ(p.state.noticeShown, 0);
    const auto widget = [&](int id) { return p.Widget(kTabGeneral, id); };

    // Status: the wait box runs until the last answer.
    p.Click(widget(kStatus));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextOf(widget(kFirstOutputLine + 3)).contains("Connect"); }, kWaitMs));
    EXPECT_EQ(TextOf(widget(kFirstOutputLine + 2)).toStdString(), "HDMI OUTC: Disconnect");
    EXPECT_EQ(TextOf(widget(kFirstOutputLine)).toStdString(), "HDMI OUTA: Connect");

    auto* beep = qobject_cast<QAbstractButton*>(widget(kBeepCheck));
    ASSERT_NE(beep, nullptr);
    const bool before = beep->isChecked();
    p.Click(beep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return beep->isChecked() != before && p.state.noticeShown == 0; }, kWaitMs));
}

}  // namespace
}  // namespace mc::test
