// The General page as the operator sees it: its captions, and the status lines green for a
// connected port and red for one without a source or display, on the blue panel.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "general/general_fixture.h"
#include "general/status_table.h"
#include "caption_fit.h"
#include "qt/window_view.h"
#include "view_test_support.h"

namespace mc::test {
namespace {

// Check boxes and radio buttons are QAbstractButtons too, so the first cast covers them. A null
// widget passes through the three casts and gives an empty caption.
QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

class GeneralPageViewTest : public GeneralPageTest {};

TEST_F(GeneralPageViewTest, ShowsItsCaptions) {
    OpenPage();
    WindowView view(*page);
    const std::pair<int, const char*> captions[] = {
        {kModeGroup, "Control Mode Select"}, {kSerialModeRadio, "COM Control Mode"},
        {kTcpModeRadio, "TCP Control Mode"},  {kPortLabel, "Port"},
        {kSerialConnect, "Connect"},          {kIpLabel, "Matrix  IP"},
        {kSearch, "Search"},                  {kConfig, "Config..."},
        {kTcpConnect, "Connect"},             {kInfoGroup, "Device Information"},
        {kStatus, "Status"},                  {kStatusClear, "Clear"},
        {kBeepCheck, "Enable Beep "},         {kFactoryReset, "Factory Reset"},
    };
    // Captions are compared to the character: the two spaces in "Matrix  IP" and the one at the
    // end of "Enable Beep " count.
    for (const auto& [id, caption] : captions) {
        SCOPED_TRACE(id);
        ASSERT_NE(view.ControlWidget(id), nullptr);
        EXPECT_EQ(CaptionOf(view.ControlWidget(id)).toStdString(), caption);
    }
    EXPECT_FALSE(Shown(view, kIrCheck)) << "IR control stays hidden";
    EXPECT_FALSE(Shown(view, general::kReceivedLog));
    EXPECT_FALSE(Shown(view, general::kSentLog));
}

TEST_F(GeneralPageViewTest, StatusLinesAreGreenWhenConnectedAndRedOtherwise) {
    // Set before the status is asked for, since the lines show what the device answered. The index
    // counts from 0, so input 2 is entry 1 here and kFirstInputLine + 1 below.
    device.State().inputConnected[1] = false;  // no source on input 2
    ConnectSerial();
    page->Click(kStatus);  // returns once the sequence has ended
    // Built after the sequence has ended, so the view takes texts and colours from the model as it
    // stands.
    WindowView view(*page);
    // expandedTo takes the larger value in each direction: the view gets at least 900 x 420, and
    // more if its size hint asks for it.
    view.resize(view.sizeHint().expandedTo(QSize(900, 420)));
    const QImage image = Grab(view);

    const QRect in1 = view.ControlWidget(kFirstInputLine)->geometry();
    const QRect in2 = view.ControlWidget(kFirstInputLine + 1)->geometry();
    // One pixel in from the corner lies beside the text, so it shows the panel's colour.
    EXPECT_EQ(ColourAt(image, in1.topLeft() + QPoint(1, 1)), ColourText(general::kStatusBack));
    EXPECT_TRUE(HasPixelNear(image, in1, QColor(0, 255, 0), 60)) << "green text on input 1";
    // Without this check, a line holding both colours would pass as green.
    EXPECT_FALSE(HasPixelNear(image, in1, QColor(255, 0, 0), 60));
    EXPECT_TRUE(HasPixelNear(image, in2, QColor(255, 0, 0), 60)) << "red text on input 2";
    EXPECT_EQ(CaptionOf(view.ControlWidget(kFirstInputLine + 1)).toStdString(), "HDMI IN2: Disconnect");
}

TEST_F(GeneralPageViewTest, EveryCaptionFitsItsControl) {
    OpenPage();
    // The page is opened but not connected, so the captions measured are those of its starting
    // state.
    EXPECT_EQ(CutCaptions(*page), std::vector<std::string>{});
}

}  // namespace
}  // namespace mc::test
