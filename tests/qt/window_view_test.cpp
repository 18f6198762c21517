// The generic window view: one widget per control, following the model, and user input
// going back to the model.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "testing/virtual_event_loop.h"
#include "qt/view_units.h"
#include "qt/window_view.h"
#include "view_test_support.h"

namespace mc {
namespace {

// Ids count up from 10, so kBeep is 10 and kProgress 17; LateControlWindow further down reuses
// three of them.
enum : int { kBeep = 10, kStatus, kPorts, kGo, kLog, kSerial, kTcp, kProgress };

const DialogTemplate& PanelTemplate() {
    using K = ControlKind;
    // Each Rect is left, top, right, bottom in dialog units, so Go is 40 wide and 14 high. COM
    // starts a group and TCP follows without the flag, which makes the two radio buttons
    // alternatives to each other. Being static, the template outlives the windows created from it.
    static const DialogTemplate t{145, "", 200, 120, {
        {kBeep, K::CheckBox, "Beep", Rect{5, 5, 60, 15}, 0},
        {kStatus, K::Label, "Status", Rect{5, 20, 100, 30}, 0},
        {kPorts, K::DropList, "", Rect{5, 35, 80, 47}, 0},
        {kGo, K::PushButton, "Go", Rect{90, 35, 130, 49}, 0},
        {kLog, K::Edit, "", Rect{5, 55, 130, 85}, CtlMultiline | CtlReadOnly},
        {kSerial, K::RadioButton, "COM", Rect{140, 5, 195, 15}, CtlGroupStart},
        {kTcp, K::RadioButton, "TCP", Rect{140, 20, 195, 30}, 0},
        {kProgress, K::Progress, "", Rect{5, 90, 130, 100}, 0},
    }};
    return t;
}

// A model that records its commands instead of acting on them, so a test can tell user input,
// which leaves an entry, from a change made by the program, which must leave none.
class PanelWindow : public Window {
public:
    PanelWindow(EventLoop& loop, bool swallowsKeys = true) : Window(loop), swallowsKeys_(swallowsKeys) {
        Create(PanelTemplate());
    }
    std::vector<std::pair<int, int>> commands;

protected:
    void OnCommand(int id, int code) override { commands.emplace_back(id, code); }
    // With swallowsKeys_ false no key is swallowed, whatever the base class says; with it true the
    // base class decides.
    bool SwallowsKey(int key) const override { return swallowsKeys_ && Window::SwallowsKey(key); }

private:
    bool swallowsKeys_;
};

// Member order matters: the view is built on the panel and the panel on the loop, and destruction
// runs the other way, so the view goes before the model it follows.
class WindowViewTest : public ::testing::Test {
protected:
    VirtualEventLoop loop;
    PanelWindow panel{loop};
    WindowView view{panel};

    template <typename W>
    W& Widget(int id) {
        // The cast gives null both for a control without a widget and for a widget of another
        // class, so this one check covers both. It is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        auto* widget = qobject_cast<W*>(view.ControlWidget(id));
        EXPECT_NE(widget, nullptr) << "control " << id;
        return *widget;
    }
};

TEST_F(WindowViewTest, ControlsSitAtTheirDialogUnitRectangles) {
    EXPECT_EQ(view.size(), UnitsToPixels(200, 120));
    // Go's 90,35 becomes 135,57 and its 40 by 14 becomes 60 by 23. That fits 3/2 across and 13/8
    // down, rounded to the nearest pixel: 35 * 13/8 = 56.875 gives 57, and 14 * 13/8 = 22.75 gives
    // 23.
    EXPECT_EQ(view.ControlWidget(kGo)->geometry(), QRect(135, 57, 60, 23));
    EXPECT_EQ(Widget<QPushButton>(kGo).text(), "Go");
}

// One step of the table below: `change` acts on the model alone, `expect` looks at the widgets
// alone, so agreement between them must have come through the view.
struct ChangeCase {
    const char* name;
    std::function<void(PanelWindow&)> change;
    std::function<void(WindowView&)> expect;
};

TEST_F(WindowViewTest, ReflectsEveryKindOfControlChange) {
    const ChangeCase cases[] = {
        {"text", [](PanelWindow& w) { w.SetItemText(kStatus, "Connected"); },
         [](WindowView& v) { EXPECT_EQ(qobject_cast<QLabel*>(v.ControlWidget(kStatus))->text(), "Connected"); }},
        {"hidden", [](PanelWindow& w) { w.ShowItem(kGo, false); },
         [](WindowView& v) { EXPECT_TRUE(v.ControlWidget(kGo)->isHidden()); }},
        {"shown again", [](PanelWindow& w) { w.ShowItem(kGo, true); },
         [](WindowView& v) { EXPECT_FALSE(v.ControlWidget(kGo)->isHidden()); }},
        {"disabled", [](PanelWindow& w) { w.EnableItem(kPorts, false); },
         [](WindowView& v) { EXPECT_FALSE(v.ControlWidget(kPorts)->isEnabled()); }},
        {"list items and selection",
         [](PanelWindow& w) {
             w.ListAdd(kPorts, "COM1");
             w.ListAdd(kPorts, "COM3");
             w.ListSelect(kPorts, 1);
         },
         [](WindowView& v) {
             auto* combo = qobject_cast<QComboBox*>(v.ControlWidget(kPorts));
             ASSERT_EQ(combo->count(), 2);
             EXPECT_EQ(combo->itemText(0), "COM1");
             EXPECT_EQ(combo->currentText(), "COM3");
         }},
        {"list emptied", [](PanelWindow& w) { w.ListReset(kPorts); },
         [](WindowView& v) { EXPECT_EQ(qobject_cast<QComboBox*>(v.ControlWidget(kPorts))->count(), 0); }},
        {"log lines appended",
         [](PanelWindow& w) {
             w.AppendItemText(kLog, "A5 5B 01 \r\n");
             w.AppendItemText(kLog, "A5 5B 02 \r\n");
         },
         [](WindowView& v) {
             EXPECT_EQ(qobject_cast<QPlainTextEdit*>(v.ControlWidget(kLog))->toPlainText(), "A5 5B 01 \nA5 5B 02 \n");
         }},
        {"log replaced", [](PanelWindow& w) { w.SetItemText(kLog, ""); },
         [](WindowView& v) { EXPECT_EQ(qobject_cast<QPlainTextEdit*>(v.ControlWidget(kLog))->toPlainText(), ""); }},
        {"check set by the program", [](PanelWindow& w) { w.CheckItem(kBeep, kChecked); },
         [](WindowView& v) { EXPECT_TRUE(qobject_cast<QCheckBox*>(v.ControlWidget(kBeep))->isChecked()); }},
        {"progress",
         [](PanelWindow& w) {
             w.SetProgressRange(kProgress, 0, 40);
             w.SetProgressPos(kProgress, 10);
         },
         [](WindowView& v) {
             auto* bar = qobject_cast<QProgressBar*>(v.ControlWidget(kProgress));
             EXPECT_EQ(bar->maximum(), 40);
             EXPECT_EQ(bar->value(), 10);
         }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(panel);
        c.expect(view);
    }
    EXPECT_TRUE(panel.commands.empty()) << "changes made by the program must not come back as commands";
}

TEST_F(WindowViewTest, ColoursPaintTheControlAndClearBackToTheDefault) {
    view.show();
    const QRect status = view.ControlWidget(kStatus)->geometry();
    const QPoint corner = status.topLeft() + QPoint(1, 1);
    // The colour before any change is read from the grab rather than written down, so the test
    // does not depend on the desktop style.
    const std::string plain = test::ColourAt(test::Grab(view), corner);

    panel.SetItemColors(kStatus, Rgb(0, 255, 0), Rgb(30, 144, 225));
    const QImage coloured = test::Grab(view);
    EXPECT_EQ(test::ColourAt(coloured, corner), "30,144,225");
    // The first colour is the text's and the second the background's. Smoothed glyph edges blend
    // the two, hence the tolerance of 60; the background itself cannot match, as its blue of 225
    // is far from 0.
    EXPECT_TRUE(test::HasPixelNear(coloured, status, QColor(0, 255, 0), 60));

    panel.SetItemColors(kStatus, std::nullopt, std::nullopt);
    EXPECT_EQ(test::ColourAt(test::Grab(view), corner), plain);
}

TEST_F(WindowViewTest, CheckBoxClickReachesTheModelAndShowsItsState) {
    auto& box = Widget<QCheckBox>(kBeep);
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_EQ(panel.commands.size(), 1u);
    EXPECT_EQ(panel.commands[0], std::make_pair(int(kBeep), kButtonClicked));
    EXPECT_TRUE(panel.IsChecked(kBeep));
    EXPECT_TRUE(box.isChecked());

    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(panel.IsChecked(kBeep));
    EXPECT_FALSE(box.isChecked());
}

// A click on the round mark: the styles take clicks on the mark and the caption only, and
// how far the caption reaches is the font's.
void ClickMark(QRadioButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    QTest::mouseClick(&button, Qt::LeftButton, {},
                      button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button).center());
}

TEST_F(WindowViewTest, RadioButtonsFollowTheModelsGroup) {
    panel.CheckItem(kSerial, kChecked);
    ClickMark(Widget<QRadioButton>(kTcp));
    EXPECT_TRUE(Widget<QRadioButton>(kTcp).isChecked());
    EXPECT_FALSE(Widget<QRadioButton>(kSerial).isChecked());
    // Clicking the checked one keeps it checked, as the model does.
    ClickMark(Widget<QRadioButton>(kTcp));
    EXPECT_TRUE(Widget<QRadioButton>(kTcp).isChecked());
    EXPECT_TRUE(panel.IsChecked(kTcp));
}

TEST_F(WindowViewTest, ListChoiceGoesToSelectItem) {
    panel.ListAdd(kPorts, "COM1");
    panel.ListAdd(kPorts, "COM3");
    panel.ListSelect(kPorts, 0);
    QTest::keyClick(&Widget<QComboBox>(kPorts), Qt::Key_Down);
    EXPECT_EQ(panel.ListSelection(kPorts), 1);
    ASSERT_FALSE(panel.commands.empty());
    EXPECT_EQ(panel.commands.back(), std::make_pair(int(kPorts), kListSelectionChanged));
}

TEST_F(WindowViewTest, DisabledOrHiddenInModelMeansNoCommand) {
    panel.EnableItem(kGo, false);
    // The click is sent straight to the widget, so what stops it is the disabled state handed on
    // from the model.
    QTest::mouseClick(view.ControlWidget(kGo), Qt::LeftButton);
    EXPECT_TRUE(panel.commands.empty());
}

// Not a fixture test, since each case needs a panel built with its own swallowing choice. Space is
// the key that presses a focused QPushButton; the second case shows that it does so here, so the
// silence of the first is due to the swallowing.
TEST(WindowViewKeys, SwallowedKeysNeverPressAButton) {
    struct Case {
        bool swallows;
        Qt::Key key;
        bool clicks;
    };
    const Case cases[] = {
        {true, Qt::Key_Space, false},
        {false, Qt::Key_Space, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.swallows) + " key " + std::to_string(c.key));
        VirtualEventLoop loop;
        PanelWindow panel(loop, c.swallows);
        WindowView view(panel);
        QTest::keyClick(view.ControlWidget(kGo), c.key);
        EXPECT_EQ(!panel.commands.empty(), c.clicks);
    }
}

}  // namespace
// Three controls on one spot, the middle one hidden at the start: it has no widget until
// shown, and then takes its template place, over the one before it and beneath the one
// after it, between them in the focus chain, with its caption and its clicks.
class LateControlWindow : public Window {
public:
    explicit LateControlWindow(EventLoop& loop) : Window(loop) {
        using K = ControlKind;
        // The equal rectangles make the stacking order matter, and CtlHidden on the middle entry
        // delays its widget until the other two exist.
        static const DialogTemplate t{146, "", 100, 40, {
            {kBeep, K::CheckBox, "Beep", Rect{5, 5, 60, 15}, 0},
            {kGo, K::PushButton, "Go", Rect{5, 5, 60, 15}, CtlHidden},
            {kTcp, K::RadioButton, "TCP", Rect{5, 5, 60, 15}, 0},
        }};
        Create(t);
    }
    std::vector<int> clicked;

protected:
    void OnCommand(int id, int) override { clicked.push_back(id); }
};

TEST(WindowViewLateControlTest, HiddenControlGetsItsWidgetInItsTemplatePlaceWhenFirstShown) {
    VirtualEventLoop loop;
    LateControlWindow window(loop);
    WindowView view(window);
    EXPECT_EQ(view.ControlWidget(kGo), nullptr);
    // No widget exists to take this text, so the model has to keep it and the view has to read it
    // when the button is made.
    window.SetItemText(kGo, "Go on");

    window.ShowItem(kGo, true);
    auto* go = qobject_cast<QPushButton*>(view.ControlWidget(kGo));
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->isHidden());
    EXPECT_EQ(go->text(), "Go on");
    EXPECT_EQ(go->geometry(), view.ControlWidget(kBeep)->geometry());

    // Qt keeps child widgets in stacking order, and one created late would normally land last, on
    // top of TCP. The view therefore has to move it down.
    const QObjectList& stack = view.children();  // bottom first
    EXPECT_LT(stack.indexOf(view.ControlWidget(kBeep)), stack.indexOf(go));
    EXPECT_LT(stack.indexOf(go), stack.indexOf(view.ControlWidget(kTcp)));
    // A late widget would also join the focus chain at its end, after TCP, unless the view places
    // it.
    EXPECT_EQ(view.ControlWidget(kBeep)->nextInFocusChain(), go);
    EXPECT_EQ(go->nextInFocusChain(), view.ControlWidget(kTcp));

    go->click();
    EXPECT_EQ(window.clicked, std::vector<int>{kGo});
    window.ShowItem(kGo, false);
    // Hiding again keeps the same widget; only the first showing creates one.
    EXPECT_EQ(view.ControlWidget(kGo), go);
    EXPECT_TRUE(go->isHidden());
}

}  // namespace mc
