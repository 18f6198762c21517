#pragma once
// The program as main() builds it (WindowedProgram), shown in its window on the Qt event loop, and
// matrix-sim as a separate process on an address of this test process's own and, for the
// serial link, on COM1 of a port map of the test's own. Tests act on the view's widgets as a
// person does and read what the widgets show.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../serial/pty_peer.h"
#include "support/sim_process.h"
#include "general/general_ids.h"
#include "qt/windowed_program.h"

namespace mc::test {

// The font thread of the test program, started before its application as main() starts it.
FontPreload& ProcessFonts();

inline constexpr int kWaitMs = 3000;

// The links a person connects the program over on the General page.
enum class Link { Serial, Tcp };
inline constexpr Link kLinks[] = {Link::Serial, Link::Tcp};
inline const char* LinkName(Link link) { return link == Link::Serial ? "Serial" : "Tcp"; }
inline void PrintTo(Link link, std::ostream* out) { *out << LinkName(link); }
// Names each test of a suite instantiated over kLinks after its link.
inline std::string LinkParamName(const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); }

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
    // matrix-sim with `simArgs` besides its links; the program built and shown. Only the
    // simulator's COM1 of a serial link leads anywhere, so neither link lists or opens a port
    // of the machine.
    explicit ProgramUnderTest(const std::vector<std::string>& simArgs, Link link = Link::Tcp)
        : link(link), ip(OwnLoopbackAddress()) {
        std::vector<std::string> args{"--tcp", ip + ":8000", "--udp-bind", ip};
        if (link == Link::Serial) args.insert(args.end(), {"--com", std::to_string(kSimPort)});
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        simStarted = portMap.LeadOtherPortsNowhere(link == Link::Serial ? kSimPort : 0) &&
                     sim.Start(args, portMap.Folder());
        appStarted = windowed.Open(ProcessFonts());
        if (!appStarted) return;
        view = &windowed.window->View();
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

    // Connect over this program's link: true once it is up.
    bool Connect() { return link == Link::Serial ? ConnectOverSerial() : ConnectOverTcp(); }
    // The page shown has the link: the socket connected, or the port open and the page's
    // resume, the main window's timer 1..4 150 ms after the page change, run.
    bool LinkOpen() {
        if (link == Link::Tcp) return state.tcpConnected == 1;
        for (int timer = 1; timer <= 4; ++timer)
            if (app.MainWindow()->TimerArmed(timer)) return false;
        return state.comOpen == 1;
    }

    // COM Control Mode, COM1 chosen, Connect: true once the port is open and the device has
    // answered the beep query that Connect sends.
    bool ConnectOverSerial() {
        using namespace general;
        Click(Widget(kTabGeneral, kSerialModeRadio));
        if (!Choose(Widget(kTabGeneral, kPortList), QString("COM%1").arg(kSimPort))) return false;
        Click(Widget(kTabGeneral, kSerialConnect));
        return QTest::qWaitFor([&] { return state.comOpen == 1 && BeepAnswered(); }, kWaitMs);
    }

    // TCP Control Mode, the simulator's address typed, Connect: true once the link is up and
    // the device has answered the beep query that Connect sends. A person's next click comes
    // later than that; one within it would have its reply read with the beep answer, in the
    // same read, and dropped, as the page takes one frame a read.
    bool ConnectOverTcp() {
        using namespace general;
        Click(Widget(kTabGeneral, kTcpModeRadio));
        auto* address = qobject_cast<QComboBox*>(Widget(kTabGeneral, kIpList));
        if (!address || !address->isEditable()) return false;
        address->lineEdit()->clear();
        QTest::keyClicks(address->lineEdit(), QString::fromStdString(ip));
        Click(Widget(kTabGeneral, kTcpConnect));
        return QTest::qWaitFor([&] { return state.tcpLinkUp == 1 && BeepAnswered(); }, kWaitMs);
    }

    // The received log ends a line with the 13th byte of a reply.
    bool BeepAnswered() const {
        return general.ItemText(general::kReceivedLog).find('\n') != std::string::npos;
    }

    static constexpr int kSimPort = 1;
    const Link link;
    const std::string ip;
    ScopedPortMap portMap;  // before the program, which reads MATRIX_PORT_MAP
    SimProcess sim;
    WindowedProgram windowed;
    QtEventLoop& loop = windowed.loop;
    QtSystemDialogs& systemDialogs = windowed.systemDialogs;
    Program& program = windowed.program;
    AppState& state = program.state;
    DialogBoxes& boxes = program.boxes;
    CGeneralPage& general = program.general;
    CEdidPage& edid = program.edid;
    CMatrixPage& matrix = program.matrix;
    CFirmwarePage& firmware = program.firmware;
    CMatrixApp& app = windowed.app;
    MainWindowView* view = nullptr;  // once the main window exists

private:
    bool simStarted = false;
    bool appStarted = false;
};

}  // namespace mc::test
