// The General page as a person uses it against matrix-sim over either link: COM Control Mode
// and COM1 chosen, or TCP Control Mode and the device's address typed; Connect, Status, the
// beep setting and the factory reset.

#include "app/box_dlg.h"
#include "e2e/program_under_test.h"
#include "matrix/output_table.h"

namespace mc::test::general_view_end_to_end {
namespace {

using namespace mc::general;

class GeneralViewEndToEnd : public ::testing::TestWithParam<Link> {};

TEST_P(GeneralViewEndToEnd, ConnectShowsStatusAndChangesTheBeep) {
    ProgramUnderTest p({"--output-states", "1101"}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(p.Connect());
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

// The routing the Matrix tab shows, output A first ("4321"); '-' for a group with no input checked.
std::string RoutingShown(ProgramUnderTest& p) {
    std::string routing;
    for (int k = 0; k < matrix::kShownPorts; ++k) {
        char input = '-';
        for (int i = 0; i < matrix::kShownPorts; ++i)
            if (auto* b = qobject_cast<QAbstractButton*>(p.Widget(kTabMatrix, matrix::kOutputs[k].inputs[i])); b && b->isChecked())
                input = static_cast<char>('1' + i);
        routing += input;
    }
    return routing;
}

// Shows the Matrix tab, which reads the routing back, and waits until it shows `routing`.
::testing::AssertionResult MatrixTabShows(ProgramUnderTest& p, const std::string& routing) {
    p.ShowTab(kTabMatrix);
    if (QTest::qWaitFor([&] { return RoutingShown(p) == routing && p.matrix.matrixBusy == 0; }, kWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the Matrix tab shows " << RoutingShown(p);
}

// A device that never answers the second EDID step gives up there after its retry: the
// routing steps before it stay done and the beep is not switched on.
TEST_P(GeneralViewEndToEnd, FactoryResetEndsInSuccessOrInTimeOutAtTheUnansweredStep) {
    struct Case {
        std::vector<std::string> fault;
        const char* notice;
        bool beepAfter;
        bool silentStep;  // waited for twice 5 s, long enough to see the wait box meanwhile
    };
    const Case cases[] = {
        {{}, "Set successfully!", true, false},
        {{"--silent-for", "03:01"}, "Time out!", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        std::vector<std::string> args{"--routing", "4321", "--key-beep", "off"};
        args.insert(args.end(), c.fault.begin(), c.fault.end());
        ProgramUnderTest p(args, GetParam());
        ASSERT_TRUE(p.Started()) << p.sim.Output();
        ASSERT_TRUE(p.Connect());
        ASSERT_TRUE(MatrixTabShows(p, "4321"));
        p.ShowTab(kTabGeneral);  // which takes the link anew
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.LinkOpen(); }, kWaitMs));
        auto* beep = qobject_cast<QAbstractButton*>(p.Widget(kTabGeneral, kBeepCheck));
        ASSERT_TRUE(beep && !beep->isChecked());

        NoticeWatch notice(p.boxes, c.notice);
        Watch waitBox([&] {
            WindowView* box = p.view->WaitView();
            return box && box->isVisible() && TextOf(box->ControlWidget(CBoxDlg::kTextId)).startsWith("Setting");
        });
        p.Click(p.Widget(kTabGeneral, kFactoryReset));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return notice.seen && p.state.noticeShown == 0 && p.state.waitShown == 0 && p.general.ResetRunning() == 0; },
            c.silentStep ? 12'000 : kWaitMs));
        if (c.silentStep) {
            EXPECT_TRUE(waitBox.seen) << "the wait box showed while the reset ran";
        }
        EXPECT_FALSE(p.view->WaitView() && p.view->WaitView()->isVisible());
        EXPECT_EQ(beep->isChecked(), c.beepAfter);
        EXPECT_TRUE(MatrixTabShows(p, "1234"));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, GeneralViewEndToEnd, ::testing::ValuesIn(kLinks), LinkParamName);

}  // namespace
}  // namespace mc::test::general_view_end_to_end
