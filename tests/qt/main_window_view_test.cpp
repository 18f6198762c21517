// The main window's view: title bar and tab colours, the title buttons, tab clicks changing
// the page through the view, the window drag, the About entry behind the program icon, and
// the notice, wait and configuring boxes.
#include <QAction>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/config_progress_dlg.h"
#include "app/fake_page.h"
#include "app/main_dlg.h"
#include "app/notice_dlg.h"
#include "app/shell_fixture.h"
#include "app/wait_dlg.h"
#include "link/app_state.h"
#include "qt/main_window_view.h"
#include "qt/skin_button_widget.h"
#include "qt/view_units.h"
#include "view_test_support.h"

namespace mc {
namespace {

class MainWindowViewTest : public ::testing::Test {
protected:
    // The dialog is opened before the view is built on it. The view is then shown because Qt
    // reports a child as visible only when its window is.
    MainWindowViewTest() {
        dlg.Open();
        view = std::make_unique<MainWindowView>(dlg, f.boxes, f.state);
        view->show();
    }

    QRect Geometry(int id) const { return view->ControlWidget(id)->geometry(); }
    // One pixel in: a caption's ink may reach its second row in another font.
    QPoint Inside(int id) const { return Geometry(id).topLeft() + QPoint(1, 1); }

    test::ShellFixture f;
    test::FakePages pages{f.loop};
    CMainDlg dlg{f.ctx, pages.general, pages.edid, pages.matrix, pages.firmware};
    std::unique_ptr<MainWindowView> view;
};

TEST_F(MainWindowViewTest, TitleBarAndTabLabelsInTheirColours) {
    const QImage image = test::Grab(*view);
    const std::string blue = test::ColourText(CMainDlg::kTitleBlue);
    EXPECT_EQ(test::ColourAt(image, Inside(CMainDlg::kStripId)), blue);
    EXPECT_EQ(test::ColourAt(image, Inside(CMainDlg::kCaptionId)), blue);
    EXPECT_TRUE(test::HasPixelNear(image, Geometry(CMainDlg::kCaptionId), QColor(255, 255, 251)))
        << "caption text";

    const QRect selected = Geometry(CMainDlg::kTabLabelIds[0]);
    EXPECT_EQ(test::ColourAt(image, Inside(CMainDlg::kTabLabelIds[0])), "240,245,230");
    EXPECT_TRUE(test::HasPixelNear(image, selected, Qt::black)) << "black label text";
    for (int tab : {1, 2, 3}) {
        SCOPED_TRACE(tab);
        const QRect label = Geometry(CMainDlg::kTabLabelIds[tab]);
        EXPECT_EQ(test::ColourAt(image, label.topLeft() + QPoint(2, 2)), blue);
        // The last three columns are left out: that is where a label has its separator, and the
        // white found should come from the text.
        EXPECT_TRUE(test::HasPixelNear(image, label.adjusted(0, 0, -3, 0), Qt::white)) << "white label text";
    }
    // The separator of the selected label: the darker line one column in from its edge.
    EXPECT_EQ(test::ColourAt(image, QPoint(selected.right() - 1, selected.center().y())), "30,115,225");
    // QRect::right() is the last column inside the rectangle, so this reads the label's own edge,
    // not its neighbour.
    EXPECT_EQ(test::ColourAt(image, QPoint(selected.right(), selected.center().y())), blue);

    EXPECT_TRUE(view->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(view->ControlWidget(CMainDlg::kTabLabelIds[2])->cursor().shape(), Qt::PointingHandCursor);
}

// "FW Upgrade" is wider than its tab at the window's font: it is drawn narrower, whole and
// centred in the tab, and the tab keeps the window's font (one of its own would cost the
// start a font engine).
TEST_F(MainWindowViewTest, TabCaptionWiderThanItsTabIsDrawnNarrowerInTheWindowsFont) {
    auto* tab = qobject_cast<QLabel*>(view->ControlWidget(CMainDlg::kTabLabelIds[kTabFirmware]));
    ASSERT_NE(tab, nullptr);
    // Windows' Tahoma (under Wine, the test prefix's dialog font) is narrow enough for the tab.
    if (tab->fontMetrics().horizontalAdvance(tab->text()) <= tab->width())
        GTEST_SKIP() << "\"" << tab->text().toStdString() << "\" fits its tab in " << tab->font().family().toStdString()
                     << ": nothing to narrow";
    EXPECT_EQ(tab->font().stretch(), kViewFontStretch);

    // The columns of the caption's white ink: a cut caption runs over both edges.
    const QImage image = test::Grab(*tab);
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 200) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "no caption drawn";
    EXPECT_TRUE(left > 0 || right < image.width() - 1) << "ink from " << left << " to " << right;
    EXPECT_LE(std::abs(left + right - (image.width() - 1)), 3) << "ink from " << left << " to " << right;
}

TEST_F(MainWindowViewTest, TitleButtonsAreSkinnedWithTooltips) {
    // A cast to the skinned class, so a plain button with the right tooltip would not pass.
    auto* close = dynamic_cast<SkinButtonWidget*>(view->ControlWidget(CMainDlg::kCloseId));
    auto* minimize = dynamic_cast<SkinButtonWidget*>(view->ControlWidget(CMainDlg::kMinimizeId));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(minimize, nullptr);
    EXPECT_EQ(close->toolTip(), "Close");
    EXPECT_EQ(minimize->toolTip(), "Minimize");
    // The button's corner has the title bar's blue, so no square edge stands out around it.
    EXPECT_EQ(test::ColourAt(test::Grab(*close), QPoint(0, 0)), test::ColourText(CMainDlg::kTitleBlue));
}

TEST_F(MainWindowViewTest, CloseButtonAndTheWindowSystemsCloseEndTheProgram) {
    QTest::mouseClick(view->ControlWidget(CMainDlg::kCloseId), Qt::LeftButton);
    EXPECT_EQ(f.loop.Run(), 0) << "the close button quits the loop";

    // The view still exists after the first quit, so the same window can be closed a second time
    // by another route.
    view->close();  // Alt+F4
    EXPECT_EQ(f.loop.Run(), 0);
}

TEST_F(MainWindowViewTest, MinimizeButtonMinimizesTheWindow) {
    QTest::mouseClick(view->ControlWidget(CMainDlg::kMinimizeId), Qt::LeftButton);
    // The window's state is read after the loop has worked off whatever the click left in it.
    f.loop.RunUntilIdle();
    EXPECT_TRUE(view->isMinimized());
}

// Checks model and view separately: the pages' IsVisible is the model's answer,
// PageView(...)->isVisible() the widget's. A page's view is null until its tab is first chosen,
// hence the assertion before it is used.
TEST_F(MainWindowViewTest, TabClickShowsThatPage) {
    ASSERT_NE(view->PageView(kTabGeneral), nullptr);
    EXPECT_TRUE(view->PageView(kTabGeneral)->isVisible());
    EXPECT_EQ(view->PageView(kTabEdid), nullptr) << "built on first use";

    QTest::mouseClick(view->ControlWidget(CMainDlg::kTabLabelIds[kTabEdid]), Qt::LeftButton);

    EXPECT_TRUE(pages.edid.IsVisible());
    EXPECT_FALSE(pages.general.IsVisible());
    ASSERT_NE(view->PageView(kTabEdid), nullptr);
    EXPECT_TRUE(view->PageView(kTabEdid)->isVisible());
    EXPECT_FALSE(view->PageView(kTabGeneral)->isVisible());
    EXPECT_EQ(view->PageView(kTabEdid)->pos(), UnitsToPixels(CMainDlg::kPageArea).topLeft());
    const QImage image = test::Grab(*view);
    EXPECT_EQ(test::ColourAt(image, Inside(CMainDlg::kTabLabelIds[kTabEdid])), "240,245,230");
    EXPECT_EQ(test::ColourAt(image, Inside(CMainDlg::kTabLabelIds[kTabGeneral])),
              test::ColourText(CMainDlg::kTitleBlue));
}

// The positions are relative to the strip, which travels with the window. The release names the
// same point as the move although the strip has gone on by then; the expected offset of 30, 20
// shows that releasing adds no second move.
TEST_F(MainWindowViewTest, DraggingTheTitleBarMovesTheWindowAndRecordsItsClientArea) {
    const QPoint before = view->pos();
    QWidget* strip = view->ControlWidget(CMainDlg::kStripId);
    const QPoint grip = strip->rect().center();
    QTest::mousePress(strip, Qt::LeftButton, {}, grip);
    QTest::mouseMove(strip, grip + QPoint(30, 20));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, grip + QPoint(30, 20));

    EXPECT_EQ(view->pos(), before + QPoint(30, 20));
    const QRect g = view->geometry();
    // Rect's right and bottom lie one past the last pixel, so they are left + width and top +
    // height; QRect's right() and bottom() would each be one less.
    EXPECT_EQ(f.state.mainClientRect, (Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}));
    EXPECT_TRUE(pages.general.IsVisible()) << "a drag is no tab click";
}

TEST_F(MainWindowViewTest, ProgramIconOffersOnlyTheAboutEntry) {
    // The click has to return with the menu still open: a menu that ran its own loop here would
    // hold up the test.
    QTest::mouseClick(view->ControlWidget(CMainDlg::kTitleIconId), Qt::LeftButton);
    QMenu& menu = view->SystemMenu();
    EXPECT_TRUE(menu.isVisible());
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), QString::fromUtf8("关于 Selvane(&A)..."));

    // The About box opens modally; Escape closes it, unlike every other window.
    bool shown = false;
    QString text;
    // Scheduled before the entry is triggered, because trigger() returns only once the modal box
    // has closed. The callback reads the box while it is open and then closes it with Escape.
    f.loop.Schedule(f.loop.NowMs() + 10, [&] {
        WindowView* about = view->AboutView();
        ASSERT_NE(about, nullptr);
        shown = about->isVisible();
        // Joins the texts of the labels, so the check does not depend on which of them holds the
        // version.
        for (QLabel* label : about->findChildren<QLabel*>()) text += label->text();
        QTest::keyClick(about, Qt::Key_Escape);
    });
    menu.actions()[0]->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Selvane 1.0 版"))) << text.toStdString();
    EXPECT_FALSE(dlg.About().InModal());
    EXPECT_EQ(f.loop.StuckModals(), 0);
}

TEST_F(MainWindowViewTest, NoticeIsABlackBoxWithWhiteTextThatKeysCannotClose) {
    // Set by hand to give a known centre: (100 + 500) / 2 = 300 and (100 + 400) / 2 = 250, the
    // point used below.
    f.state.mainClientRect = Rect{100, 100, 500, 400};
    bool stillOpen = false;
    QImage image;
    QRect geometry;
    double opacity = 0;
    f.loop.Schedule(f.loop.NowMs() + 10, [&] {
        QWidget* notice = view->NoticeView();
        ASSERT_NE(notice, nullptr);
        // The keys come before the reading of stillOpen, so a notice closed by one of them is seen
        // as closed. The callback then closes it itself, which lets ShowNotice return.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(notice, key);
        stillOpen = f.boxes.Notice().IsOpen() && notice->isVisible();
        image = test::Grab(*notice);
        geometry = notice->geometry();
        opacity = notice->windowOpacity();
        f.boxes.CloseNotice();
    });
    f.boxes.ShowNotice("Time out!");

    EXPECT_TRUE(stillOpen);
    // The image stays null if the callback never ran or left early; the checks below need its
    // pixels.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(geometry.size(), UnitsToPixels(CNoticeDlg::kLook.width, CNoticeDlg::kLook.height));
    // Centred on the client rectangle the main window last recorded.
    EXPECT_EQ(geometry.topLeft(), QPoint(300, 250) - QPoint(geometry.width() / 2, geometry.height() / 2));
    // The look's opacity is on a scale of 255, Qt's runs from 0 to 1: 190 / 255 is about 0.745.
    EXPECT_NEAR(opacity, 190 / 255.0, 0.01);
    EXPECT_EQ(test::ColourAt(image, QPoint(8, image.height() / 2)), "0,0,0");
    const QRect text = UnitsToPixels(CNoticeDlg::kLook.textRect);
    EXPECT_TRUE(test::HasPixelNear(image, text, Qt::white, 30)) << "white text";
    // Closing hides the notice's view but does not remove it, so the pointer can still be asked.
    EXPECT_FALSE(view->NoticeView()->isVisible());
}

TEST_F(MainWindowViewTest, WaitBoxAndConfiguringDialogSitOverTheMainWindow) {
    // Moved before the frame is read, since the expected places of both boxes are worked out from
    // `main`.
    view->move(40, 30);
    const QRect main = view->frameGeometry();
    struct Case {
        const char* name;
        std::function<void()> open, close;
        std::function<QWidget*()> boxView;
        QRect geometry;
        int alpha;
    };
    const QSize waitSize = UnitsToPixels(CWaitDlg::kLook.width, CWaitDlg::kLook.height);
    const QSize configSize = UnitsToPixels(CConfigProgressDlg::kLook.width, CConfigProgressDlg::kLook.height);
    // QRect::center() rounds down: a frame 400 wide at 40 ends at column 439, and its centre is
    // 479 / 2 = 239. The configuring dialog is expected to be placed with the same rounding. The
    // wait box is measured from the frame's top left corner, not from the client area.
    const Case cases[] = {
        {"wait box at its template position",
         [&] {
             f.state.waitText = "Setting . . .";
             f.boxes.ShowWait();
         },
         [&] { f.boxes.CloseWait(); }, [&] { return view->WaitView(); },
         QRect(main.topLeft() + QPoint(UnitsToPixelsX(125), UnitsToPixelsY(130)), waitSize), 200},
        {"configuring dialog centred", [&] { f.boxes.OpenConfig(); }, [&] { f.boxes.CloseConfig(); },
         [&] { return view->ConfigView(); },
         QRect(main.center() - QPoint(configSize.width() / 2, configSize.height() / 2), configSize), 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect geometry;
        double opacity = 0;
        std::string background;
        // The same order as for the notice: the reading is scheduled first, since open() returns
        // after the callback has closed the box. The view is fetched inside the callback, when the
        // box is open, and its values are copied out before close().
        f.loop.Schedule(f.loop.NowMs() + 10, [&] {
            QWidget* box = c.boxView();
            ASSERT_NE(box, nullptr);
            geometry = box->geometry();
            opacity = box->windowOpacity();
            const QImage image = test::Grab(*box);
            background = test::ColourAt(image, QPoint(2, image.height() / 2));
            c.close();
        });
        c.open();
        // The left side is what the callback recorded; if it never ran, the empty rectangle fails
        // here.
        EXPECT_EQ(geometry, c.geometry);
        EXPECT_NEAR(opacity, c.alpha / 255.0, 0.01);
        EXPECT_EQ(background, "0,0,0");
    }
    EXPECT_EQ(f.loop.StuckModals(), 0);
}

}  // namespace
}  // namespace mc
