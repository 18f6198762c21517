// The EDID page as the operator sees it: the three rows of "Manual Mode" with their texts,
// the Open button named by its tooltip, and the path box telling what the taken file holds.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "edid/edid_fixture.h"
#include "caption_fit.h"
#include "qt/window_view.h"
#include "view_test_support.h"

namespace mc::test {
namespace {

// Adds nothing to EdidPageTest; the view tests merely get a suite name of their own.
class EdidPageViewTest : public EdidPageTest {};

// Tries label, button and group box in turn. qobject_cast of a null pointer gives null, so a
// missing widget or one of another kind yields an empty string: the comparison then fails instead
// of the test crashing.
std::string Text(const WindowView& view, int id) {
    QWidget* w = view.ControlWidget(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title().toStdString();
    return {};
}

std::vector<std::string> Entries(const WindowView& view, int id) {
    auto* list = qobject_cast<QComboBox*>(view.ControlWidget(id));
    std::vector<std::string> out;
    // The test of `list` belongs to the loop condition: where the control is no combo box, the
    // loop does not run and the result is empty.
    for (int i = 0; list && i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
}

TEST_F(EdidPageViewTest, ShowsTheThreeRowsOfManualMode) {
    ShowOnSerial();
    WindowView view(*page);
    EXPECT_EQ(Text(view, kManualGroup), "Manual Mode");

    struct Row {
        int label;
        std::string caption;
        int button;
    };
    // The trailing space of "Open EDID " is part of the caption and is compared too.
    for (const Row& row : {Row{kSetLabel, "Set EDID Mode", kSetButton}, Row{kCopyLabel, "Copy EDID From", kCopyButton},
                           Row{kDownloadLabel, "Open EDID ", kDownloadButton}}) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(Text(view, row.label), row.caption);
        EXPECT_EQ(Text(view, row.button), "Set");
        EXPECT_TRUE(Shown(view, row.button));
    }

    const std::vector<std::string> inputs = {"IN1", "IN2", "IN3", "IN4", "All Inputs"};
    for (int id : {kSetInputList, kCopyInputList, kDownloadInputList}) EXPECT_EQ(Entries(view, id), inputs);
    EXPECT_EQ(Entries(view, kCopyOutputList),
              (std::vector<std::string>{"HDMI OUT A", "HDMI OUT B", "HDMI OUT C", "HDMI OUT D"}));
    EXPECT_EQ(Entries(view, kModeList).size(), 16u);
    EXPECT_EQ(view.ControlWidget(edid::kOpenButton)->toolTip().toStdString(), "Open");
    EXPECT_FALSE(Shown(view, kStatusGroup));
}

TEST_F(EdidPageViewTest, PathBoxTellsWhatTheTakenFileDescribes) {
    ShowOnSerial();
    // The view is built before a file is taken, so the text and tooltip below have to follow a
    // change in the model.
    WindowView view(*page);
    auto* path = qobject_cast<QLineEdit*>(view.ControlWidget(kPathEdit));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->toolTip().isEmpty());

    const std::string file = WriteFile("tv.BIN", MakeEdid(0));
    OpenFile(file);
    EXPECT_EQ(path->text().toStdString(), file);
    EXPECT_EQ(path->toolTip().toStdString(), page->FileDescription());
    // Two empty strings would pass the comparison above; finding the display's name shows that the
    // description has content.
    EXPECT_NE(path->toolTip().toStdString().find("TEST TV"), std::string::npos) << path->toolTip().toStdString();
}

TEST_F(EdidPageViewTest, EveryCaptionFitsItsControl) {
    OpenPage();
    // Comparing with an empty list, rather than asking for its size, makes a failure print the
    // captions that are cut. CutCaptions builds its own view, so none is needed here.
    EXPECT_EQ(CutCaptions(*page), std::vector<std::string>{});
}

}  // namespace
}  // namespace mc::test
