#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/virtual_event_loop.h"

namespace mc {
namespace {

using K = ControlKind;

// A window that notes every command it gets.
class Panel : public Window {
public:
    using Window::Window;
    std::vector<int> commands;

protected:
    void OnCommand(int id, int) override { commands.push_back(id); }
};

// Ids far apart and out of order, a label inside the first radio group, and an id given twice.
DialogTemplate PanelTemplate() {
    DialogTemplate t;
    t.controls = {
        {2000, K::RadioButton, "A1", {}, CtlGroupStart},
        {1, K::Label, "between", {}},
        {1000, K::RadioButton, "A2", {}},
        {1500, K::RadioButton, "B1", {}, CtlGroupStart},
        {1501, K::RadioButton, "B2", {}},
        {7, K::PushButton, "first", {}},
        {7, K::PushButton, "last", {}},
    };
    return t;
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { panel.Create(PanelTemplate()); }

    std::vector<int> Checked() const {
        std::vector<int> ids;
        for (const Control& c : panel.Items())
            if (c.check == kChecked) ids.push_back(c.id);
        return ids;
    }

    VirtualEventLoop loop;
    Panel panel{loop};
};

TEST_F(WindowTest, ControlsAreFoundByIdWhereverTheIdLiesAndKeepTemplateOrder) {
    EXPECT_EQ(panel.ItemText(2000), "A1");
    EXPECT_EQ(panel.ItemText(1), "between");
    EXPECT_EQ(panel.ItemText(1501), "B2");
    for (int missing : {0, 2, 999, 2001, -1, 1 << 30}) EXPECT_FALSE(panel.HasItem(missing)) << missing;

    // An id given twice is one control, made from its last entry, in its first place.
    EXPECT_EQ(panel.ItemText(7), "last");
    std::vector<int> order;
    for (const Control& c : panel.Items()) order.push_back(c.id);
    EXPECT_EQ(order, (std::vector<int>{2000, 1, 1000, 1500, 1501, 7}));
}

TEST_F(WindowTest, ARadioButtonUnchecksTheOthersOfItsGroupOnly) {
    panel.Click(1000);
    panel.Click(1501);
    EXPECT_EQ(Checked(), (std::vector<int>{1000, 1501}));
    panel.Click(2000);  // the label between A1 and A2 does not split their group
    panel.Click(1500);
    EXPECT_EQ(Checked(), (std::vector<int>{2000, 1500}));
    EXPECT_EQ(panel.commands, (std::vector<int>{1000, 1501, 2000, 1500}));
}

TEST_F(WindowTest, ClicksOnNoControlOrADisabledOneDoNothing) {
    panel.Click(999);
    panel.EnableItem(1000, false);
    panel.Click(1000);
    EXPECT_TRUE(panel.commands.empty());
    EXPECT_TRUE(Checked().empty());
}

}  // namespace
}  // namespace mc
