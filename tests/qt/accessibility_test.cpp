// What screen readers and UI automation find in the view: the General page's tree walked child
// by child from the page, with roles, names and states following the model; the main window's
// tabs, title buttons and pages; the skinned controls; and which neighbour names a list.
//
// The offscreen platform has no accessibility bridge: QAccessible stays inactive whatever
// setActive says, and change events reach no update handler. The tree itself answers all the
// same, so these tests read the tree after each change.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>

#include <memory>

#include "app/fake_page.h"
#include "app/icons.h"
#include "app/main_dlg.h"
#include "app/segment_display.h"
#include "app/shell_fixture.h"
#include "app/skin_button.h"
#include "general/general_fixture.h"
#include "qt/control_labels.h"
#include "qt/main_window_view.h"
#include "qt/segment_display_widget.h"
#include "qt/skin_button_widget.h"
#include "qt/window_view.h"

namespace mc::test {
namespace {

using Role = QAccessible::Role;

// The node of `widget`, reached from `from` as a screen reader reaches it: child by child.
QAccessibleInterface* FindNode(QAccessibleInterface* from, const QObject* widget) {
    if (!from) return nullptr;
    if (from->object() == widget) return from;
    for (int i = 0; i < from->childCount(); ++i)
        if (QAccessibleInterface* found = FindNode(from->child(i), widget)) return found;
    return nullptr;
}

QAccessibleInterface* NodeOf(QWidget& root, const QWidget* widget) {
    return FindNode(QAccessible::queryAccessibleInterface(&root), widget);
}

std::string NameOf(QAccessibleInterface* node) {
    return node->text(QAccessible::Name).toStdString();
}

// The name of the static text that labels `node`, as the label relation tells it.
std::string LabelOf(QAccessibleInterface* node) {
    const auto labels = node->relations(QAccessible::Label);
    return labels.isEmpty() ? std::string() : NameOf(labels.first().first);
}

class GeneralPageAccessibility : public GeneralPageTest {
protected:
    GeneralPageAccessibility() {
        OpenPage();
        view = std::make_unique<WindowView>(*page);
    }

    QAccessibleInterface* Node(int id) const { return NodeOf(*view, view->ControlWidget(id)); }
    QAccessible::State State(int id) const { return Node(id)->state(); }

    std::unique_ptr<WindowView> view;
};

TEST_F(GeneralPageAccessibility, EveryControlHasItsRoleAndName) {
    struct Expected {
        int id;
        Role role;
        const char* name;
    };
    const Expected controls[] = {
        {kModeGroup, Role::Grouping, "Control Mode Select"},
        {kSerialModeRadio, Role::RadioButton, "COM Control Mode"},
        {kTcpModeRadio, Role::RadioButton, "TCP Control Mode"},
        {kSerialGroup, Role::Grouping, "COM Control Mode"},
        {kPortLabel, Role::StaticText, "Port"},
        {kSerialConnect, Role::Button, "Connect"},
        {kSerialIcon, Role::Graphic, "Disconnected"},
        {kTcpGroup, Role::Grouping, "TCP Control Mode"},
        {kIpLabel, Role::StaticText, "Matrix  IP"},
        {kSearch, Role::Button, "Search"},
        {kConfig, Role::Button, "Config..."},
        {kTcpConnect, Role::Button, "Connect"},
        {kTcpIcon, Role::Graphic, "Disconnected"},
        {kInfoGroup, Role::Grouping, "Device Information"},
        {kStatus, Role::Button, "Status"},
        {kStatusClear, Role::Button, "Clear"},
        {kBeepGroup, Role::Grouping, "Disable/Enable Beep"},
        {kBeepCheck, Role::CheckBox, "Enable Beep "},
        {kResetGroup, Role::Grouping, "Reset to the factory settings"},
        {kFactoryReset, Role::Button, "Factory Reset"},
        {kDeviceField, Role::StaticText, "Not Known"},
        // Hidden at the start, their widgets built once shown: the byte logs take the names of
        // their groups.
        {general::kReceivedLog, Role::EditableText, "接收命令"},
        {general::kSentLog, Role::EditableText, "发送命令"},
    };
    for (int log : {general::kReceivedLog, general::kSentLog}) page->ShowItem(log, true);
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        QAccessibleInterface* node = Node(expected.id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), expected.role);
        EXPECT_EQ(NameOf(node), expected.name);
    }
    // Every control the operator can see is reachable, with a role of its own.
    for (const ControlTemplate& control : page->Template().controls) {
        if (control.flags & CtlHidden) continue;
        SCOPED_TRACE(control.id);
        QAccessibleInterface* node = Node(control.id);
        ASSERT_NE(node, nullptr);
        EXPECT_NE(node->role(), Role::Client);
    }
}

TEST_F(GeneralPageAccessibility, DropListsAreLabelledByTheTextBeforeThem) {
    const std::pair<int, const char*> lists[] = {{kPortList, "Port"}, {kIpList, "Matrix  IP"}};
    for (const auto& [id, label] : lists) {
        SCOPED_TRACE(label);
        QAccessibleInterface* node = Node(id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), Role::ComboBox);
        EXPECT_EQ(LabelOf(node), label);
        EXPECT_EQ(node->text(QAccessible::Description).toStdString(), label);
    }
    page->SetItemText(kPortLabel, "COM Port");
    EXPECT_EQ(Node(kPortList)->text(QAccessible::Description).toStdString(), "COM Port");
}

TEST_F(GeneralPageAccessibility, StatesAndNamesFollowTheModel) {
    EXPECT_TRUE(State(kSerialModeRadio).checked);
    EXPECT_FALSE(State(kTcpModeRadio).checked);
    EXPECT_TRUE(State(kTcpModeRadio).checkable);
    EXPECT_TRUE(State(kSearch).disabled);
    EXPECT_FALSE(State(kSerialConnect).disabled);

    page->Click(kTcpModeRadio);
    EXPECT_TRUE(State(kTcpModeRadio).checked);
    EXPECT_FALSE(State(kSerialModeRadio).checked);
    EXPECT_FALSE(State(kSearch).disabled);
    EXPECT_TRUE(State(kSerialConnect).disabled);

    page->CheckItem(kBeepCheck, kChecked);
    EXPECT_TRUE(State(kBeepCheck).checked);
    page->CheckItem(kBeepCheck, kUnchecked);
    EXPECT_FALSE(State(kBeepCheck).checked);

    page->SetItemText(kFirstInputLine, "HDMI IN1: Connect");
    EXPECT_EQ(NameOf(Node(kFirstInputLine)), "HDMI IN1: Connect");
    page->SetItemIcon(kTcpIcon, kIconConnected);
    EXPECT_EQ(NameOf(Node(kTcpIcon)), "Connected");
    EXPECT_EQ(view->ControlWidget(kTcpIcon)->toolTip(), "Connected") << "sighted users read it too";
}

class MainWindowAccessibility : public ::testing::Test {
protected:
    MainWindowAccessibility() {
        dlg.Open();
        view = std::make_unique<MainWindowView>(dlg, f.boxes, f.state);
    }

    QAccessibleInterface* Node(int id) const { return NodeOf(*view, view->ControlWidget(id)); }
    QAccessibleInterface* PageNode(TabIndex tab) const {
        return NodeOf(*view, view->PageView(tab));
    }

    ShellFixture f;
    FakePages pages{f.loop};
    CMainDlg dlg{f.ctx, pages.general, pages.edid, pages.matrix, pages.firmware};
    std::unique_ptr<MainWindowView> view;
};

TEST_F(MainWindowAccessibility, TabsTitleButtonsAndPages) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view.get());
    EXPECT_EQ(window->role(), Role::Window);
    EXPECT_EQ(NameOf(window), CMainDlg::kCaption);

    const char* tabNames[] = {"General", "EDID", "Matrix", "FW Upgrade"};
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tabNames[tab]);
        QAccessibleInterface* node = Node(CMainDlg::kTabLabelIds[tab]);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), Role::PageTab);
        EXPECT_EQ(NameOf(node), tabNames[tab]);
        EXPECT_EQ(bool(node->state().selected), tab == kTabGeneral);
    }
    for (const auto& [id, name] :
         {std::pair{CMainDlg::kMinimizeId, "Minimize"}, std::pair{CMainDlg::kCloseId, "Close"}}) {
        SCOPED_TRACE(name);
        QAccessibleInterface* node = Node(id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), Role::Button);
        EXPECT_EQ(NameOf(node), name);
        EXPECT_TRUE(node->text(QAccessible::Description).isEmpty())
            << "the tooltip is not read twice";
    }
    ASSERT_NE(PageNode(kTabGeneral), nullptr);
    EXPECT_EQ(PageNode(kTabGeneral)->role(), Role::PropertyPage);
    EXPECT_EQ(NameOf(PageNode(kTabGeneral)), "General");

    // Automation presses a tab as the operator clicks it.
    Node(CMainDlg::kTabLabelIds[kTabEdid])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Node(CMainDlg::kTabLabelIds[kTabEdid])->state().selected);
    EXPECT_FALSE(Node(CMainDlg::kTabLabelIds[kTabGeneral])->state().selected);
    ASSERT_NE(PageNode(kTabEdid), nullptr);
    EXPECT_EQ(NameOf(PageNode(kTabEdid)), "EDID");
}

TEST(SkinnedControlsAccessibility, AnIconButtonIsNamedByItsCaptionTooltipOrIcon) {
    struct Case {
        const char* caption;
        const char* tooltip;
        int icon;
        const char* name;
    };
    const Case cases[] = {
        {"", "Open", kIconOpenFile, "Open"},
        {"", "", kIconArrowNext, "Next"},  // no tooltip from the model: the icon's words
        {"http://www.selvane.example/", "", kIconLink, "http://www.selvane.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinButton model;
        model.SetTooltip(c.tooltip);
        model.SetIcons(c.icon);
        SkinButtonWidget button(model, nullptr);
        button.setText(c.caption);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&button);
        EXPECT_EQ(node->role(), Role::Button);
        EXPECT_EQ(NameOf(node), c.name);
    }
}

TEST(SkinnedControlsAccessibility, PressingAnIconButtonClicksItUnlessDisabled) {
    CSkinButton model;
    model.SetIcons(kIconArrowPrevious);
    SkinButtonWidget button(model, nullptr);
    EXPECT_EQ(button.toolTip(), "Previous");
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(&button)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    button.setEnabled(false);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&button)->state().disabled);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

TEST(SkinnedControlsAccessibility, ASegmentDisplayReadsItsText) {
    CSegmentDisplay model;
    SegmentDisplayWidget display(model, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&display);
    EXPECT_EQ(node->role(), Role::StaticText);
    EXPECT_EQ(NameOf(node), "EMPTY");
    model.SetText("12");
    EXPECT_EQ(NameOf(node), "12");
}

TEST(NamingControl, TheTextJustBeforeOnTheRowElseTheSmallestGroupAround) {
    using K = ControlKind;
    DialogTemplate dialog{1, "", 300, 120, {}};
    dialog.controls = {
        {1, K::GroupBox, "Outer", Rect{0, 0, 200, 100}},
        {2, K::GroupBox, "Inner", Rect{10, 10, 100, 60}},
        {3, K::Label, "Name", Rect{12, 20, 40, 30}},
        {4, K::Edit, "", Rect{44, 18, 90, 32}},
        {5, K::DropList, "", Rect{12, 40, 90, 58}},
        {6, K::Label, "Above", Rect{110, 10, 190, 20}},
        {7, K::ListBox, "", Rect{110, 30, 190, 90}},
        {8, K::Label, "After", Rect{240, 0, 290, 10}},
        {9, K::Progress, "", Rect{210, 0, 250, 10}},
        {10, K::Label, "", Rect{110, 92, 140, 98}},
        {11, K::Edit, "", Rect{150, 90, 190, 99}},
        {12, K::PushButton, "", Rect{20, 64, 60, 76}},
    };
    const std::pair<int, int> cases[] = {
        {4, 3},   // the static text just before, on its row, to its left
        {5, 2},   // previous control not a text: the inner group holds it
        {7, 1},   // text just before but on the row above: the outer group
        {9, 0},   // the text before lies to its right, and no group holds it
        {11, 1},  // a static without words names nothing
        {12, 0},  // a button has its own caption
        {99, 0},  // not in the template
    };
    for (const auto& [id, naming] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(NamingControl(dialog, id), naming);
    }
}

}  // namespace
}  // namespace mc::test
