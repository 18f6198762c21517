// The program as a person uses it, through its Qt view on the offscreen platform with the
// Qt event loop, against matrix-sim as a separate process on loopback: TCP Control Mode,
// the device's address typed, Connect, Status and the beep setting.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/matrix_app.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "platform/posix_network.h"
#include "qt/main_window_view.h"
#include "qt/qt_event_loop.h"

namespace mc::test {
namespace {

using namespace mc::general;

constexpr int kWaitMs = 3000;

QString TextOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

TEST(GeneralViewEndToEnd, ConnectOverTcpShowsStatusAndChangesTheBeep) {
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--output-states", "1101"}, dir.Path()))
        << sim.Output();

    QtEventLoop loop;
    AppState state;
    PosixNetwork network(loop);
    PosixSerialPorts ports;
    DialogBoxes boxes(loop, state);
    AppContext ctx{loop, state, network, ports, boxes};
    CGeneralPage general(ctx);
    CEdidPage edid(ctx);
    CMatrixPage matrix(ctx);
    CFirmwarePage firmware(ctx);
    CMatrixApp app(ctx, general, edid, matrix, firmware);
    ASSERT_TRUE(app.InitInstance());
    MainWindowView view(*app.MainWindow(), boxes, state);
    view.show();
    WindowView* page = view.PageView(kTabGeneral);
    ASSERT_NE(page, nullptr);
    const auto widget = [&](int id) { return page->ControlWidget(id); };

    QTest::mouseClick(widget(kTcpModeRadio), Qt::LeftButton);
    auto* address = qobject_cast<QComboBox*>(widget(kIpList));
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(address->isEditable());
    address->lineEdit()->clear();
    QTest::keyClicks(address->lineEdit(), QString::fromStdString(ip));
    QTest::mouseClick(widget(kTcpConnect), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.tcpLinkUp == 1; }, kWaitMs));
    EXPECT_EQ(state.noticeShown, 0);

    // Status: the wait box runs until the last answer.
    QTest::mouseClick(widget(kStatus), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextOf(widget(kFirstOutputLine + 3)).contains("Connect"); }, kWaitMs));
    EXPECT_EQ(TextOf(widget(kFirstOutputLine + 2)).toStdString(), "HDMI OUTC: Disconnect");
    EXPECT_EQ(TextOf(widget(kFirstOutputLine)).toStdString(), "HDMI OUTA: Connect");

    // The beep: the device takes the new setting.
    auto* beep = qobject_cast<QAbstractButton*>(widget(kBeepCheck));
    ASSERT_NE(beep, nullptr);
    const bool before = beep->isChecked();
    QTest::mouseClick(beep, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return beep->isChecked() != before && state.noticeShown == 0; }, kWaitMs));

    view.close();
    sim.Terminate();
}

}  // namespace
}  // namespace mc::test
