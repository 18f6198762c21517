// The "Matrix  IP" list on screen takes a typed address as well as a found one.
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

}  // namespace
}  // namespace mc::test
