#pragma once
// The program as main() builds it, shown through its Qt view on the Qt event loop, and
// matrix-sim as a separate process on an address of this test process's own. Tests act on
// the view's widgets as a person does and read what the widgets show.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/matrix_app.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "platform/posix_network.h"
#include "qt/main_window_view.h"
#include "qt/net_config_view.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_system_dialogs.h"
#include "qt/view_on_first_show.h"

namespace mc::test {

inline constexpr int kWaitMs = 3000;

inline QString TextOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

// True once `condition` has held. Notices and boxes are modal, so it is checked from a timer,
// which runs inside their loops too.
class Watch {
public:
    explicit Watch(std::function<bool()> condition) : condition_(std::move(condition)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { seen = seen || condition_(); });
        timer_.start(10);
    }
    bool seen = false;

private:
    std::function<bool()> condition_;
    QTimer timer_;
};

struct NoticeWatch : Watch {
    NoticeWatch(const DialogBoxes& boxes, const char* text) : Watch([&boxes, text] { return boxes.NoticeShows(text); }) {}
};

class ProgramUnderTest {
public:
    // matrix-sim with `simArgs` besides its links; the program built and shown.
    explicit ProgramUnderTest(const std::vector<std::string>& simArgs) : ip(OwnLoopbackAddress()) {
        ctx.systemDialogs = &systemDialogs;
        std::vector<std::string> args{"--tcp", ip + ":8000", "--udp-bind", ip};
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        simStarted = sim.Start(args, dir.Path());
        appStarted = app.InitInstance();
        if (!appStarted) return;
        view = std::make_unique<MainWindowView>(*app.MainWindow(), boxes, state);
        systemDialogs.SetOwner(view.get());
        general.SetConfigHandler([this] { netConfig.Open(); });
        netConfigView = std::make_unique<ViewOnFirstShow>(
            netConfig, [this](Window&) { return new NetConfigView(netConfig, view.get()); });
        view->show();
    }
    ~ProgramUnderTest() {
        if (view) view->close();
        sim.Terminate();
    }

    bool Started() const { return simStarted && appStarted; }

    QWidget* Widget(TabIndex tab, int id) const {
        return view && view->PageView(tab) ? view->PageView(tab)->ControlWidget(id) : nullptr;
    }
    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void ShowTab(TabIndex tab) { Click(view->ControlWidget(CMainDlg::kTabLabelIds[tab])); }
    // Picks the entry `text` of a drop list with the keyboard; false when it has none.
    bool Choose(QWidget* widget, const QString& text) {
        auto* list = qobject_cast<QComboBox*>(widget);
        const int index = list ? list->findText(text) : -1;
        if (index < 0) return false;
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
        return list->currentIndex() == index;
    }

    // TCP Control Mode, the simulator's address typed, Connect: true once the link is up.
    bool ConnectOverTcp() {
        using namespace general;
        Click(Widget(kTabGeneral, kTcpModeRadio));
        auto* address = qobject_cast<QComboBox*>(Widget(kTabGeneral, kIpList));
        if (!address || !address->isEditable()) return false;
        address->lineEdit()->clear();
        QTest::keyClicks(address->lineEdit(), QString::fromStdString(ip));
        Click(Widget(kTabGeneral, kTcpConnect));
        return QTest::qWaitFor([&] { return state.tcpLinkUp == 1; }, kWaitMs);
    }

    const std::string ip;
    TempDir dir;
    SimProcess sim;
    QtEventLoop loop;
    AppState state;
    PosixNetwork network{loop};
    PosixSerialPorts ports;
    DialogBoxes boxes{loop, state};
    QtSystemDialogs systemDialogs;
    AppContext ctx{loop, state, network, ports, boxes};
    CGeneralPage general{ctx};
    CEdidPage edid{ctx};
    CMatrixPage matrix{ctx};
    CFirmwarePage firmware{ctx};
    CNetConfigDlg netConfig{ctx};
    CMatrixApp app{ctx, general, edid, matrix, firmware};
    std::unique_ptr<MainWindowView> view;  // once the main window exists
    std::unique_ptr<ViewOnFirstShow> netConfigView;

private:
    bool simStarted = false;
    bool appStarted = false;
};

}  // namespace mc::test
