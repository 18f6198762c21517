// The faces of the skinned button and the segment display, and the drawn icons.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/icons.h"
#include "app/segment_display.h"
#include "app/skin_button.h"
#include "qt/icon_painter.h"
#include "qt/segment_display_widget.h"
#include "qt/skin_button_widget.h"
#include "view_test_support.h"

namespace mc {
namespace {

// One pixel that is not fully transparent is enough to count as a drawing. The unknown id at the
// end shows that a missing drawing gives a null image, which the check in the loop would catch.
TEST(IconPainter, EveryIconOfTheProgramHasADrawing) {
    for (const IconInfo& icon : IconTable()) {
        SCOPED_TRACE(icon.name);
        const QImage image = IconPixmap(icon.id, QSize(24, 24)).toImage();
        ASSERT_FALSE(image.isNull());
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x) painted = image.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(painted);
    }
    EXPECT_TRUE(IconPixmap(9999, QSize(24, 24)).isNull());
}

enum class Pose { Normal, UnderPointer, Pressed };

// Sets the state straight on the widget, with no real pointer needed. Both flags are written each
// time, so a pose leaves nothing behind for the next.
void Put(SkinButtonWidget& button, Pose pose) {
    button.setAttribute(Qt::WA_UnderMouse, pose == Pose::UnderPointer);
    button.setDown(pose == Pose::Pressed);
}

TEST(SkinButtonWidget, OneIconShowsInEveryState) {
    CSkinButton model;
    model.SetIcons(kIconArrowNext);
    SkinButtonWidget button(model, nullptr);
    button.resize(30, 30);
    for (Pose pose : {Pose::Normal, Pose::UnderPointer, Pose::Pressed}) {
        SCOPED_TRACE(static_cast<int>(pose));
        Put(button, pose);
        // The middle of the right-pointing triangle.
        const QImage image = test::Grab(button);
        // The patch covers x 12 to 16 and y 13 to 17 of a 30 by 30 button, and one pixel close to
        // the dark icon colour is enough, so small shifts between the states do not matter.
        EXPECT_TRUE(test::HasPixelNear(image, QRect(12, 13, 5, 5), QColor(40, 40, 40), 20));
    }
}

TEST(SkinButtonWidget, StateChoosesIconAndColourSlots) {
    CSkinButton model;
    // The hot icon comes first and the normal one second, matching the colour slots below, where 0
    // is hot and 2 is normal.
    model.SetIcons(kIconCloseHot, kIconCloseNormal);
    model.SetColor(0, Rgb(250, 240, 235));  // hot background
    model.SetColor(2, Rgb(30, 144, 225));   // normal background
    model.SetTooltip("Close");
    SkinButtonWidget button(model, nullptr);
    button.resize(24, 24);
    EXPECT_EQ(button.toolTip(), "Close");

    Put(button, Pose::Normal);
    QImage image = test::Grab(button);
    EXPECT_EQ(test::ColourAt(image, QPoint(1, 12)), "30,144,225");
    // The same strip along the top, x 2 to 21 and y 2 to 5, is searched in both poses: the red
    // must be absent here and present under the pointer.
    EXPECT_FALSE(test::HasPixelNear(image, QRect(2, 2, 20, 4), QColor(220, 50, 40), 30)) << "no hot tile";

    Put(button, Pose::UnderPointer);
    image = test::Grab(button);
    EXPECT_EQ(test::ColourAt(image, QPoint(1, 12)), "250,240,235") << "inside the raised frame";
    EXPECT_TRUE(test::HasPixelNear(image, QRect(2, 2, 20, 4), QColor(220, 50, 40), 30)) << "hot tile";
}

TEST(SkinButtonWidget, ModelChangesRepaintAndClicksStayButtonClicks) {
    CSkinButton model;
    SkinButtonWidget button(model, nullptr);
    button.resize(24, 24);
    // The model is changed after the widget was built on it, so the widget has to follow later
    // changes and not just read the model once.
    model.SetColor(2, Rgb(0, 0, 255));
    model.SetTooltip("Open");
    model.SetCursor(1);
    EXPECT_EQ(test::ColourAt(test::Grab(button), QPoint(0, 0)), "0,0,255");
    EXPECT_EQ(button.toolTip(), "Open");
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(SegmentDisplayWidget, RepaintsOnlyWhenTheModelChanged) {
    CSegmentDisplay model;
    SegmentDisplayWidget display(model, nullptr);
    display.resize(40, 50);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    // Windows activates a new window a pass after showing it, and the activation repaints it:
    // the count starts once the window system is done with the new window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&display));
    QApplication::processEvents();
    const int painted = display.PaintCount();

    model.SetText("EMPTY");
    model.SetColors(Rgb(0, 255, 0), Rgb(0, 0, 0));
    model.SetStyle(0);
    QApplication::processEvents();
    EXPECT_EQ(display.PaintCount(), painted) << "nothing changed";

    model.SetText("8");
    QApplication::processEvents();
    EXPECT_EQ(display.PaintCount(), painted + 1);
    // The middle segment of the 8 is lit in the segment colour.
    const QImage image = test::Grab(display);
    EXPECT_EQ(test::ColourAt(image, display.rect().center()), "0,255,0");
    EXPECT_EQ(test::ColourAt(image, QPoint(1, 1)), "0,0,0");
}

}  // namespace
}  // namespace mc
