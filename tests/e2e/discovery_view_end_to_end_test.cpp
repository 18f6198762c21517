// "Search" and the network dialog through the view against matrix-sim, inside a network
// namespace with a LAN of its own, since both broadcast: the search lists the simulator's
// address, the dialog gives it a static one, and the search after the confirmation finds it
// there. The Qt program and the simulator run as a test program started anew inside the
// namespace; the test outside only waits for it.


#include "../net/private_lan.h"
#include "app/box_dlg.h"
#include "e2e/program_under_test.h"
#include "support/file_text.h"

namespace mc::test::discovery_view_end_to_end {
namespace {

using namespace mc::general;
using D = CNetConfigDlg;

constexpr const char* kSimMacBytes = "02 00 5E 10 20 30";
constexpr const char* kConfirmed = "Matrix configuration completed successfully!";

// Where the simulator's log records a search answer naming address `ipBytes`, from `from` on.
std::size_t SearchAnswer(const std::string& log, const std::string& ipBytes, std::size_t from = 0) {
    return log.find(std::string("search tx datagram: ") + kSimMacBytes + " " + ipBytes, from);
}

QString ConfigBoxText(ProgramUnderTest& p) {
    WindowView* box = p.view->ConfigView();
    return box && box->isVisible() ? TextOf(box->ControlWidget(CBoxDlg::kTextId)) : QString();
}

// Selects what an edit holds and types `text` over it.
void TypeOver(QWidget* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Inside the namespace: the search, the dialog and the search after it, through the view.
void SearchConfigureAndFindAgain() {
    TempDir logDir;
    const std::string log = logDir.Path() + "/sim.log";
    ProgramUnderTest p({"--udp-bind", "0.0.0.0", "--ip", "10.77.0.9", "--mac", "02:00:5E:10:20:30", "--log", log});
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    const auto widget = [&](int id) { return p.Widget(kTabGeneral, id); };
    auto* found = qobject_cast<QComboBox*>(widget(kIpList));
    ASSERT_NE(found, nullptr);
    const auto lists = [&](const char* address) {
        return found->count() == 1 && found->itemText(0) == address && found->currentText() == address;
    };

    p.Click(widget(kTcpModeRadio));
    p.Click(widget(kSearch));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists("10.77.0.9"); }, kWaitMs)) << found->currentText().toStdString();

    p.Click(widget(kConfig));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.windowed.window->NetConfigDialogView() && p.windowed.window->NetConfigDialogView()->isVisible(); }, kWaitMs));
    WindowView& dialog = *p.windowed.window->NetConfigDialogView();
    auto* lastOctet = qobject_cast<QLineEdit*>(dialog.ControlWidget(D::kIpEdits[3]));
    ASSERT_NE(lastOctet, nullptr);
    EXPECT_EQ(lastOctet->text().toStdString(), "9") << "the dialog shows the device found";
    p.Click(dialog.ControlWidget(D::kStaticIpRadio));
    ASSERT_TRUE(lastOctet->isEnabled());
    TypeOver(lastOctet, "50");

    Watch confirmed([&] { return ConfigBoxText(p) == kConfirmed; });
    Watch searching([&] { return ConfigBoxText(p).startsWith("Searching Matrix IP"); });
    p.Click(dialog.ControlWidget(D::kOk));
    // The configuring box confirms, searches and closes once the device is found again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.seen && ConfigBoxText(p).isEmpty() && lists("10.77.0.50"); }, 8000))
        << found->currentText().toStdString() << " / " << ConfigBoxText(p).toStdString();
    EXPECT_TRUE(searching.seen);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(p.state.noticeShown, 0);

    p.sim.Terminate();
    const std::string traffic = FileText(log);
    const std::size_t before = SearchAnswer(traffic, "0A 4D 00 09");
    const std::size_t request = traffic.find("config rx datagram:", before);
    ASSERT_NE(before, std::string::npos) << traffic;
    ASSERT_NE(request, std::string::npos) << traffic;
    EXPECT_NE(SearchAnswer(traffic, "0A 4D 00 32", request), std::string::npos) << traffic;
}

TEST(DiscoveryViewEndToEnd, SearchListsTheDeviceAndTheDialogMovesItToAStaticAddress) {
    if (IsInsidePart()) {
        ASSERT_TRUE(InTheLanMadeForIt()) << "refusing to broadcast: not inside the namespace this test made";
        SearchConfigureAndFindAgain();
        return;
    }
    const PrivateLanRun run = RunThisTestInPrivateLan();
    if (!run.ran) GTEST_SKIP() << run.output;
    EXPECT_TRUE(run.passed) << run.output;
}

}  // namespace
}  // namespace mc::test::discovery_view_end_to_end
