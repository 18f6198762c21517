// The Matrix page as the operator sees it: four output groups with inputs 1-4, green digits
// on black, the checked input drawn pressed, and the triangle buttons with their names.

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <gtest/gtest.h>

#include "matrix/matrix_fixture.h"
#include "caption_fit.h"
#include "qt/view_units.h"
#include "qt/window_view.h"
#include "view_test_support.h"

namespace mc::test {
namespace {

class MatrixPageViewTest : public MatrixPageTest {};

TEST_F(MatrixPageViewTest, ShowsFourGroupsOfFourInputs) {
    OpenPage();
    WindowView view(*page);
    for (const OutputRow& out : kOutputs) {
        SCOPED_TRACE(out.caption);
        const bool shownOutput = out.number <= matrix::kShownPorts;
        EXPECT_EQ(Shown(view, out.groupBox), shownOutput);
        EXPECT_EQ(Shown(view, out.display), shownOutput);
        EXPECT_EQ(Shown(view, out.previous), shownOutput);
        for (int n = 1; n <= kInputCount; ++n) EXPECT_EQ(Shown(view, out.inputs[n - 1]), shownOutput && n <= matrix::kShownPorts);
        if (!shownOutput) continue;
        auto* group = qobject_cast<QGroupBox*>(view.ControlWidget(out.groupBox));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title().toStdString(), out.caption);
        for (int n = 1; n <= matrix::kShownPorts; ++n) {
            auto* button = qobject_cast<QAbstractButton*>(view.ControlWidget(out.inputs[n - 1]));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text().toStdString(), std::to_string(n));
        }
        // The pair sits below inputs 1-4, where inputs 6 and 7 would be.
        const QRect input2 = view.ControlWidget(out.inputs[1])->geometry();
        EXPECT_GT(view.ControlWidget(out.previous)->geometry().top(), input2.bottom());
        EXPECT_EQ(view.ControlWidget(out.previous)->geometry(), UnitsToPixels(page->Item(out.inputs[5]).rect));
        EXPECT_EQ(view.ControlWidget(out.next)->geometry(), UnitsToPixels(page->Item(out.inputs[6]).rect));
    }
    EXPECT_FALSE(Shown(view, matrix::kReceivedLog));
    EXPECT_FALSE(Shown(view, matrix::kSentLog));
    EXPECT_EQ(view.ControlWidget(Out('A').previous)->toolTip().toStdString(), "Previous input");
    EXPECT_EQ(view.ControlWidget(Out('A').next)->toolTip().toStdString(), "Next input");
}

TEST_F(MatrixPageViewTest, GreenDigitsOnBlackAndTheCheckedInputPressed) {
    device.State().routing = {3, 3, 3, 3, 1, 1, 1, 1};
    ShowOnSerial();
    WindowView view(*page);
    view.show();
    const QImage image = Grab(view);

    for (const OutputRow& out : {Out('A'), Out('D')}) {
        SCOPED_TRACE(out.caption);
        const QRect display = view.ControlWidget(out.display)->geometry();
        EXPECT_EQ(ColourAt(image, display.topLeft() + QPoint(1, 1)), "0,0,0");
        EXPECT_TRUE(HasPixelNear(image, display, QColor(0, 255, 0), 30)) << "lit segments";

        auto* checked = qobject_cast<QAbstractButton*>(view.ControlWidget(out.inputs[2]));
        auto* unchecked = qobject_cast<QAbstractButton*>(view.ControlWidget(out.inputs[0]));
        EXPECT_TRUE(checked->isChecked());
        EXPECT_FALSE(unchecked->isChecked());
        const QRect c = checked->geometry(), u = unchecked->geometry();
        const QPoint face(4, c.height() / 2 + 4);  // beside the caption, inside the frame
        EXPECT_NE(ColourAt(image, c.topLeft() + face), ColourAt(image, u.topLeft() + face))
            << "the checked input is drawn pressed";
    }
    // The triangle of a previous/next button differs from its face at the centre.
    const QRect next = view.ControlWidget(Out('A').next)->geometry();
    EXPECT_NE(ColourAt(image, next.center()), ColourAt(image, next.topLeft() + QPoint(1, 1)));
}

// A click in the view reaches the page; the button shows what the device confirmed.
TEST_F(MatrixPageViewTest, ClickOnAnInputSwitchesThroughTheView) {
    ShowOnSerial();
    WindowView view(*page);
    auto* button = qobject_cast<QAbstractButton*>(view.ControlWidget(Out('B').inputs[3]));
    button->click();
    EXPECT_FALSE(button->isChecked()) << "not before the acknowledgement";
    loop.RunFor(100);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(device.State().routing[1], 4);
}

// To a screen reader every shown control of a group has its role and its caption; the
// display reads as the input it shows, and a checked input says so.
TEST_F(MatrixPageViewTest, EveryShownControlHasItsRoleAndName) {
    device.State().routing = {2, 2, 2, 2, 1, 1, 1, 1};
    ShowOnSerial();
    WindowView view(*page);
    const OutputRow& a = Out('A');
    struct Expected {
        int id;
        QAccessible::Role role;
        const char* name;
    };
    const Expected controls[] = {
        {a.groupBox, QAccessible::Grouping, "OUTPUT A"}, {a.display, QAccessible::StaticText, "2"},
        // Push-like check buttons are toggles: Qt reports them as check boxes.
        {a.inputs[0], QAccessible::CheckBox, "1"},       {a.inputs[1], QAccessible::CheckBox, "2"},
        {a.previous, QAccessible::Button, "Previous input"}, {a.next, QAccessible::Button, "Next input"},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view.ControlWidget(c.id));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), c.name);
    }
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(view.ControlWidget(a.inputs[1]))->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(view.ControlWidget(a.inputs[0]))->state().checked);
}

TEST_F(MatrixPageViewTest, EveryCaptionFitsItsControl) {
    OpenPage();
    EXPECT_EQ(CutCaptions(*page), std::vector<std::string>{});
}

}  // namespace
}  // namespace mc::test
