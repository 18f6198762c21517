// The "Matrix  IP" list on screen takes a typed address as well as a found one.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "general/general_fixture.h"
#include "qt/window_view.h"

namespace mc::test {
namespace {

TEST_F(GeneralPageTest, MatrixIpListTakesTypedTextAndShowsFoundDevices) {
    OpenPage();
    WindowView view(*page);
    page->Click(kTcpModeRadio);
    auto* list = qobject_cast<QComboBox*>(view.ControlWidget(kIpList));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isEditable());

    QTest::keyClicks(list->lineEdit(), "10.1.2.3");
    EXPECT_EQ(state.deviceIp, "10.1.2.3");
    EXPECT_EQ(page->ListText(kIpList), "10.1.2.3");
    EXPECT_EQ(list->currentText().toStdString(), "10.1.2.3");

    page->Click(kSearch);
    loop.RunFor(10);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText().toStdString(), kDeviceAddress);
    EXPECT_EQ(state.deviceMac, "001C91054401");
}

// A typed address is what was typed, even the start of a found one: Connect goes there.
TEST_F(GeneralPageTest, MatrixIpListCompletesNothingTyped) {
    OpenPage();
    WindowView view(*page);
    page->Click(kTcpModeRadio);
    auto* list = qobject_cast<QComboBox*>(view.ControlWidget(kIpList));
    ASSERT_NE(list, nullptr);
    page->Click(kSearch);
    loop.RunFor(10);
    ASSERT_EQ(list->count(), 1);

    const std::string start = std::string(kDeviceAddress).substr(0, std::string(kDeviceAddress).size() - 1);
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), QString::fromStdString(start));
    EXPECT_EQ(list->lineEdit()->text().toStdString(), start);
    EXPECT_EQ(state.deviceIp, start);
}

// The list is given its line edit rather than made editable, so that its drop-down waits for
// its first opening: opened, it is the drop-down of a list made editable the usual way.
TEST_F(GeneralPageTest, MatrixIpListDropsDownAsAnEditableList) {
    OpenPage();
    WindowView view(*page);
    auto* list = qobject_cast<QComboBox*>(view.ControlWidget(kIpList));
    ASSERT_NE(list, nullptr);
    QComboBox usual;
    usual.setEditable(true);

    EXPECT_STREQ(list->view()->itemDelegate()->metaObject()->className(),
                 usual.view()->itemDelegate()->metaObject()->className());
    EXPECT_EQ(list->view()->verticalScrollBarPolicy(), usual.view()->verticalScrollBarPolicy());
    EXPECT_EQ(list->focusPolicy(), usual.focusPolicy());
    EXPECT_EQ(list->lineEdit()->hasFrame(), usual.lineEdit()->hasFrame());
}

}  // namespace
}  // namespace mc::test
