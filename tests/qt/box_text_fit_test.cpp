// Every text the notice, the wait box and the configuring dialog can show fits the box's
// text field in the font the view really resolves: not cut at the left and right edge, nor
// at the top and bottom.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <string>
#include <vector>

#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "app/wait_dlg.h"
#include "app/wait_frames.h"
#include "link/app_state.h"
#include "testing/virtual_event_loop.h"
#include "qt/box_view.h"

namespace mc {
namespace {

// Every notice of the program's pages and main window.
const std::vector<std::string> kNoticeTexts{
    "Time out!",
    "Open COM failed!",
    "Connect to Matrix failed!",
    "Matrix is in standby mode!",
    "Please wait...",
    "Set successfully!",
    "Search failed",
    "Please set the EDID to [1111]!",
    "Please select the correct EDID file!",
    "Select the file!",
    "Copy successfully!",
    "Copy failed!",
    "Download successfully!",
    "Download failed!",
    "HDMI OUT A is not connected!",
    "HDMI OUT B is not connected!",
    "HDMI OUT C is not connected!",
    "HDMI OUT D is not connected!",
    "Upgrade failed!",
    "Write to Part_1.1.0.0 failed!",
};

// The verbs of the pages' wait animations; each shows in its three frames.
const std::vector<std::string> kWaitVerbs{"Getting status", "Setting", "Please wait", "Copying",
                                          "Downloading"};

std::vector<std::string> WaitTexts() {
    std::vector<std::string> texts;
    for (const std::string& verb : kWaitVerbs)
        for (int phase : {1, 2, 3}) texts.push_back(WaitFrame(verb, phase));
    return texts;
}

const std::vector<std::string> kConfigTexts{
    "Configuring . . .",        "Configuring . .  ",
    "Configuring .    ",        "Matrix configuration completed successfully!",
    "configure failed!",        "Searching Matrix IP . . .",
    "Search Matrix IP failed!",
};

class BoxTextFitTest : public ::testing::Test {
protected:
    // Each text of `texts`, in the box's label: its width (advance and drawn extent) and its
    // line height within the label's contents.
    void ExpectEveryTextFits(CBoxDlg& box, const std::vector<std::string>& texts) {
        BoxView view(box, state, nullptr);
        auto* label = qobject_cast<QLabel*>(view.ControlWidget(CBoxDlg::kTextId));
        ASSERT_NE(label, nullptr);
        const QFontInfo resolved(label->font());
        const QFontMetrics metrics(label->font());
        const QRect field = label->contentsRect();
        SCOPED_TRACE(
            "font " + resolved.family().toStdString() + " " + std::to_string(resolved.pixelSize()) +
            " px, stretch " + std::to_string(label->font().stretch()) + "; field " +
            std::to_string(field.width()) + " x " + std::to_string(field.height()) + " px");
        for (const std::string& text : texts) {
            const QString shown = QString::fromStdString(text);
            const int width =
                std::max(metrics.horizontalAdvance(shown), metrics.boundingRect(shown).width());
            EXPECT_LE(width, field.width()) << '"' << text << '"';
            EXPECT_LE(metrics.height(), field.height()) << '"' << text << '"';
        }
    }

    VirtualEventLoop loop;
    AppState state;
};

TEST_F(BoxTextFitTest, EveryNoticeFitsTheNotice) {
    CNoticeDlg notice(loop);
    ExpectEveryTextFits(notice, kNoticeTexts);
}

TEST_F(BoxTextFitTest, EveryWaitFrameFitsTheWaitBox) {
    CWaitDlg wait(loop);
    ExpectEveryTextFits(wait, WaitTexts());
}

TEST_F(BoxTextFitTest, EveryConfiguringTextFitsTheConfiguringDialog) {
    CConfigProgressDlg config(loop);
    ExpectEveryTextFits(config, kConfigTexts);
}

}  // namespace
}  // namespace mc
