// Skinned buttons and segment displays: what the view reads and when it must redraw.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/icons.h"
#include "app/segment_display.h"
#include "app/skin_button.h"
#include "shell_fixture.h"

namespace mc::test {
namespace {

TEST(SkinButton, SlotsOutsideZeroToFiveAreRefused) {
    ShellFixture f;
    Window owner(f.loop);
    CSkinButton button;
    button.SubclassDlgItem(1047, owner);
    // Counted after the button is attached, so just the calls below can change the difference.
    const int before = button.RepaintCount();
    for (int slot : {6, -1}) EXPECT_FALSE(button.SetColor(slot, Rgb(1, 2, 3)));
    EXPECT_EQ(button.RepaintCount(), before);
    // The refused calls must not have touched a neighbouring slot. Even slots hold backgrounds and
    // odd slots text colours, one pair for each state.
    for (int slot = 0; slot < CSkinButton::kSlotCount; ++slot)
        EXPECT_EQ(button.Slot(slot), slot % 2 == 0 ? kButtonFace : kButtonText) << slot;

    EXPECT_TRUE(button.SetColor(5, Rgb(1, 2, 3)));
    EXPECT_EQ(button.TextColor(SkinState::Focused), Rgb(1, 2, 3));
    EXPECT_TRUE(button.SetColor(0, Rgb(4, 5, 6), false));  // stored, no repaint asked
    EXPECT_EQ(button.BackColor(SkinState::Hot), Rgb(4, 5, 6));
    // Two colours were stored but one repaint was asked for, by the call on slot 5.
    EXPECT_EQ(button.RepaintCount(), before + 1);
}

TEST(SkinButton, IconPerState) {
    CSkinButton one, two;
    one.SetIcons(kIconArrowNext);
    // With two icons the second serves Focused as well as Normal.
    two.SetIcons(kIconCloseHot, kIconCloseNormal);
    for (SkinState s : {SkinState::Hot, SkinState::Normal, SkinState::Focused}) {
        EXPECT_EQ(one.IconFor(s), kIconArrowNext);
        EXPECT_EQ(two.IconFor(s), s == SkinState::Hot ? kIconCloseHot : kIconCloseNormal);
    }
}

TEST(SkinButton, TheViewFindsItByWindowAndIdWhileItLives) {
    ShellFixture f;
    Window owner(f.loop), other(f.loop);
    {
        CSkinButton button;
        button.SubclassDlgItem(1000, owner);
        EXPECT_EQ(CSkinButton::Find(owner, 1000), &button);
        EXPECT_EQ(CSkinButton::Find(other, 1000), nullptr);
        EXPECT_EQ(CSegmentDisplay::Find(owner, 1000), nullptr);  // not a display
    }
    // The button can no longer be found once it goes out of scope; a stale entry would hand the
    // view a dangling pointer.
    EXPECT_EQ(CSkinButton::Find(owner, 1000), nullptr);
}

TEST(SegmentDisplay, RepaintsOnlyOnChange) {
    CSegmentDisplay display;
    int viewRepaints = 0;
    display.SetRepaintHandler([&] { ++viewRepaints; });
    EXPECT_EQ(display.Text(), "EMPTY");

    struct Step {
        const char* what;
        std::function<void()> set;
        int repaints;  // total after the step
    };
    const Color green = Rgb(0, 255, 0), black = Rgb(0, 0, 0);
    // The steps build on one another and must run in this order: the expected totals are running
    // counts, and "same again" is a repeat just because the step before it set "3".
    const Step steps[] = {
        {"same text", [&] { display.SetText("EMPTY"); }, 0},
        {"new text", [&] { display.SetText("3"); }, 1},
        {"same again", [&] { display.SetText("3"); }, 1},
        {"same colours", [&] { display.SetColors(display.SegmentColor(), display.BackColor()); }, 1},
        {"new colours", [&] { display.SetColors(black, green); }, 2},
        {"same style", [&] { display.SetStyle(display.Style()); }, 2},
        {"new style", [&] { display.SetStyle(display.Style() + 1); }, 3},
    };
    for (const Step& step : steps) {
        step.set();
        EXPECT_EQ(display.RepaintCount(), step.repaints) << step.what;
    }
    // The handler is called once for each counted repaint, not for the calls that changed nothing.
    EXPECT_EQ(viewRepaints, 3);
    EXPECT_EQ(display.Text(), "3");
}

TEST(Icons, EveryIconHasOneDistinctName) {
    std::set<std::string> names;
    for (const IconInfo& icon : IconTable()) {
        EXPECT_STREQ(IconName(icon.id), icon.name);
        // insert reports false for a name already in the set, which is how a duplicate shows.
        EXPECT_TRUE(names.insert(icon.name).second) << icon.name;
    }
    // An id outside the table gives null, so a caller has to check before using the name.
    EXPECT_EQ(IconName(1), nullptr);
}

}  // namespace
}  // namespace mc::test
