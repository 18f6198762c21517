// The network configuration dialog as the operator sees it: the blue title strip with its
// caption and close button, the fields as typed into, the names screen readers hear, and the
// refusal notices fitting the notice box.
#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/notice_dlg.h"
#include "general/general_fixture.h"
#include "general/net_config_dlg.h"
#include "qt/box_view.h"
#include "qt/net_config_view.h"
#include "qt/skin_button_widget.h"
#include "view_test_support.h"

namespace mc::test {
namespace {

using D = CNetConfigDlg;

// Fixture with the dialog open and its view built on it. The tests act on the widgets of `view`
// and then read the result back from `dialog`, so they cover the path between the two.
class NetConfigViewTest : public GeneralPageTest {
protected:
    NetConfigViewTest() {
        // The addresses go into the state before Open(), because the field test expects them in
        // the dialog: the last part of the IP gives "100" in kIpEdits[3], and 00 1C 91 05 44 01
        // gives "91" in kMacEdits[2].
        state.deviceIp = "192.168.0.100";
        state.deviceMac = "001C91054401";
        dialog.Open();
        view = std::make_unique<NetConfigView>(dialog, nullptr);
    }
    // The view refers to the dialog, so it has to go first. The member order below gives the same
    // result; keep `view` declared after `dialog`.
    ~NetConfigViewTest() override { view.reset(); }

    // Yields null when the control is not a line edit. The tests use the result unchecked, so pass
    // only ids of edit fields.
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(view->ControlWidget(id)); }

    D dialog{ctx};
    std::unique_ptr<NetConfigView> view;
};

TEST_F(NetConfigViewTest, TitleStripIsBlueWithItsCaptionAndCloseButton) {
    auto* strip = qobject_cast<QLabel*>(view->ControlWidget(D::kTitleStrip));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->text().toStdString(), " TCP  Configuration");
    const QImage image = Grab(*view);
    // Sampled three pixels in from the bottom right corner, to meet the strip's background and not
    // a letter of the caption.
    EXPECT_EQ(ColourAt(image, strip->geometry().bottomRight() - QPoint(3, 3)), ColourText(D::kTitleBlue));
    EXPECT_TRUE(HasPixelNear(image, strip->geometry(), QColor(255, 255, 255))) << "white caption";
    EXPECT_EQ(ColourAt(image, QPoint(0, view->height() / 2)), ColourText(D::kFrameColor)) << "grey frame";

    auto* close = dynamic_cast<SkinButtonWidget*>(view->ControlWidget(D::kCloseButton));
    ASSERT_NE(close, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(close);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name).toStdString(), "Close");
    // The click goes to the widget, but the check asks the dialog: the button has to close the
    // dialog itself and not merely hide a window.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.IsVisible());
}

TEST_F(NetConfigViewTest, FieldsShowTheDeviceAndTakeTypedTextAsTheDialogKeepsIt) {
    EXPECT_EQ(Edit(D::kIpEdits[3])->text().toStdString(), "100");
    EXPECT_EQ(Edit(D::kMacEdits[2])->text().toStdString(), "91");
    EXPECT_FALSE(Edit(D::kIpEdits[0])->isEnabled()) << "Auto IP at first";

    // The address fields are disabled until Static IP is chosen, and a disabled field takes no
    // typed keys, so this click must come before the typing.
    QTest::mouseClick(view->ControlWidget(D::kStaticIpRadio), Qt::LeftButton);
    ASSERT_TRUE(Edit(D::kIpEdits[0])->isEnabled());
    Edit(D::kIpEdits[0])->clear();
    // The x and the dot are dropped while the digits around them stay: 1, 0, 4 make "104".
    QTest::keyClicks(Edit(D::kIpEdits[0]), "1x0.4");
    EXPECT_EQ(dialog.ItemText(D::kIpEdits[0]), "104");
    Edit(D::kMacEdits[0])->clear();
    QTest::keyClicks(Edit(D::kMacEdits[0]), "fe");
    EXPECT_EQ(dialog.ItemText(D::kMacEdits[0]), "FE");
}

TEST_F(NetConfigViewTest, ScreenReadersHearEveryControlByRoleAndName) {
    struct Case {
        int id;
        QAccessible::Role role;
        const char* name;
    };
    // The spoken names count from 1 while the arrays count from 0, so kIpEdits[3] is "IP Address
    // 4" and kMacEdits[5] is "MAC 6".
    const Case cases[] = {
        {D::kAutoIpRadio, QAccessible::RadioButton, "Auto IP"},
        {D::kStaticIpRadio, QAccessible::RadioButton, "Static IP"},
        {D::kIpEdits[0], QAccessible::EditableText, "IP Address 1"},
        {D::kIpEdits[3], QAccessible::EditableText, "IP Address 4"},
        {D::kMacEdits[5], QAccessible::EditableText, "MAC 6"},
        {D::kOk, QAccessible::Button, "OK"},
        {D::kCancel, QAccessible::Button, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view->ControlWidget(c.id));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(node->text(QAccessible::Name).toStdString(), c.name);
    }
    // The window's own name lacks the leading space that the strip's caption has; both keep the
    // two spaces between the words.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.get())->text(QAccessible::Name).toStdString(),
              "TCP  Configuration");
}

TEST_F(NetConfigViewTest, RefusalNoticesOfTheDialogAndTheAddressListFitTheNotice) {
    CNoticeDlg notice(loop);
    BoxView box(notice, state, nullptr);
    auto* label = qobject_cast<QLabel*>(box.ControlWidget(CBoxDlg::kTextId));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    for (const char* text : {"IP field 4 must be 0-255!", "IP field 2 is empty!", "MAC field 6 needs 2 hex digits!",
                             "Not an IPv4 address!", "Search for this Matrix first!"}) {
        const QString shown = QString::fromUtf8(text);
        // The larger of two widths counts, since the ink of a glyph can reach past its advance.
        // contentsRect() leaves out the label's frame and margins, so it is the room the text
        // really has.
        EXPECT_LE(std::max(metrics.horizontalAdvance(shown), metrics.boundingRect(shown).width()),
                  label->contentsRect().width())
            << text;
    }
}

}  // namespace
}  // namespace mc::test
