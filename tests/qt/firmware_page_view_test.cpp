// The FW Upgrade page as the operator sees it: its controls at their places, the logs
// hidden, the open button's name, and the progress bar moving while an upgrade runs.

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <algorithm>

#include "firmware/firmware_fixture.h"
#include "qt/view_units.h"
#include "caption_fit.h"
#include "qt/window_view.h"
#include "view_test_support.h"

namespace mc::test {
namespace {

class FirmwarePageViewTest : public FirmwarePageTest {};

// x, y, width, height in dialog units, as the page's layout gives them.
QRect Place(int x, int y, int width, int height) { return UnitsToPixels(Rect{x, y, x + width, y + height}); }

// Place turns a position and size into corners before the conversion to pixels: 14, 23, 45, 14
// becomes the rectangle from 14, 23 to 59, 37. A control moved or resized in the page's layout has
// to be changed in this table as well.
TEST_F(FirmwarePageViewTest, ControlsAtTheirPlaces) {
    OpenPage();
    WindowView view(*page);
    EXPECT_EQ(view.size(), UnitsToPixels(273, 241));
    struct Case {
        int id;
        QRect place;
    };
    const Case cases[] = {
        {kUpgradeGroup, Place(7, 7, 197, 67)},     {kOpenLabel, Place(14, 23, 45, 14)},
        {kFilePath, Place(60, 23, 102, 14)},       {firmware::kOpenButton, Place(171, 22, 18, 16)},
        {kProgress, Place(60, 50, 102, 14)},       {kUpgradeButton, Place(165, 50, 35, 14)},
        {kMessagesGroup, Place(7, 81, 197, 147)},  {kMessages, Place(13, 94, 187, 110)},
        {kMessagesClear, Place(136, 209, 35, 14)}, {kStatusLine, Place(11, 232, 304, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(view.ControlWidget(c.id), nullptr);
        EXPECT_EQ(view.ControlWidget(c.id)->geometry(), c.place);
        EXPECT_TRUE(Shown(view, c.id));
    }
    for (int id : {firmware::kReceivedGroup, firmware::kReceivedLog, firmware::kSentGroup, firmware::kSentLog, kLogsClear, kSentClear, firmware::kSpareButton})
        EXPECT_FALSE(Shown(view, id)) << id;

    auto* path = qobject_cast<QLineEdit*>(view.ControlWidget(kFilePath));
    ASSERT_NE(path, nullptr);
    // The path cannot be typed in, while the messages box below stays editable.
    EXPECT_TRUE(path->isReadOnly());
    auto* messages = qobject_cast<QPlainTextEdit*>(view.ControlWidget(kMessages));
    ASSERT_NE(messages, nullptr);
    EXPECT_FALSE(messages->isReadOnly());
    EXPECT_EQ(view.ControlWidget(firmware::kOpenButton)->toolTip().toStdString(), "Open");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(view.ControlWidget(kUpgradeButton))->text().toStdString(), "Upgrade");
}

// The bar is sampled while the upgrade runs on the test's loop, then read once more long after the
// end. The view exists before the upgrade starts, so each value has reached the bar through an
// update.
TEST_F(FirmwarePageViewTest, TheProgressBarMovesDuringTheUpgrade) {
    ShowOnSerial();
    WindowView view(*page);
    auto* bar = qobject_cast<QProgressBar*>(view.ControlWidget(kProgress));
    ASSERT_NE(bar, nullptr);
    OpenImage({{Counting(1000), {}, {}, {}}});
    Upgrade();
    std::vector<int> values;
    // At most 40 rounds of 100, so 4000 in loop time; the limit ends the test even if the upgrade
    // never finishes.
    for (int i = 0; i < 40 && page->upgradeRunning; ++i) {
        loop.RunFor(100);
        values.push_back(bar->value());
    }
    // The bar's range is the length given to Counting above, so its value can be read against
    // 1000.
    EXPECT_EQ(bar->maximum(), 1000);
    // max_element on an empty vector returns the end iterator, which must not be dereferenced; the
    // assertion leaves the test before that.
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the bar only moves on while the blocks go";
    // A bar stuck at 0 would also count as sorted. Together the two checks demand that the last
    // sample is at least 768, so the return to 0 has to come after the sampling.
    EXPECT_GE(*std::max_element(values.begin(), values.end()), 768);
    loop.RunFor(30000);
    EXPECT_EQ(bar->value(), 0) << "back to the start once the upgrade succeeded";
    const QString shown = qobject_cast<QPlainTextEdit*>(view.ControlWidget(kMessages))->toPlainText();
    EXPECT_TRUE(shown.endsWith("Firmware upgrade Successfully\n")) << shown.toStdString();
}

TEST_F(FirmwarePageViewTest, EveryCaptionFitsItsControl) {
    OpenPage();
    EXPECT_EQ(CutCaptions(*page), std::vector<std::string>{});
}

}  // namespace
}  // namespace mc::test
