// The protocol log window, offscreen: a switch clicked on the Matrix page shows its two
// frames in order; Clear empties the window and Save as text writes what it shows. The
// main window's system menu opens it beside About.

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/fake_page.h"
#include "app/main_dlg.h"
#include "app/protocol_log.h"
#include "app/shell_fixture.h"
#include "matrix/matrix_fixture.h"
#include "qt/main_window_view.h"
#include "qt/protocol_log_view.h"
#include "qt/window_view.h"
#include "support/file_text.h"

namespace mc::test {
namespace {

// Joins the Matrix page of the base fixture to a protocol log and its window. The log is not
// connected to the page here; a test does that itself with Watch() and a text tap.
class ProtocolLogViewTest : public MatrixPageTest {
protected:
    // Empty parts are skipped because splitting an empty text would otherwise give one empty line
    // instead of none.
    QStringList Lines() const { return logView->Lines().toPlainText().split('\n', Qt::SkipEmptyParts); }

    // Declared before the window that is built on it, so it is also destroyed after it.
    CProtocolLog log{loop, state};
    std::unique_ptr<ProtocolLogView> logView = std::make_unique<ProtocolLogView>(log);
};

TEST_F(ProtocolLogViewTest, ASwitchShowsItsTwoFramesInOrder) {
    ShowOnSerial();
    log.Watch(*page, "Matrix", matrix::kReceivedLog, matrix::kSentLog);
    WindowView view(*page);
    // Passes the text changes of the page's controls on to the log. It is set before the click so
    // that both frames of the switch go through it.
    view.SetTextTap([this](Window& w, int id) { log.TextChanged(w, id); });
    logView->Open();

    qobject_cast<QAbstractButton*>(view.ControlWidget(InputButton('C', 2)))->click();
    loop.RunFor(100);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2) << logView->Lines().toPlainText().toStdString();
    EXPECT_TRUE(lines[0].contains("sent      COM3")) << lines[0].toStdString();
    // The bytes add up to 0x200: A5 + 5B is 0x100, 02 + 03 + 02 + 03 is 0x0A, and the closing F6
    // fills that up to the next 0x100. Another input or output in the click above changes the
    // expected bytes.
    EXPECT_TRUE(lines[0].endsWith("A5 5B 02 03 02 00 03 00 00 00 00 00 F6")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("received  COM3")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(" A5 5B 02 03 ")) << lines[1].toStdString();

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "protocol-log-view-test.txt";
    ASSERT_TRUE(logView->SaveAs(QString::fromStdString(file.string())));
    const std::string saved = FileText(file);
    std::filesystem::remove(file);
    // The saved file ends its last line with a newline, which toPlainText() does not return.
    EXPECT_EQ(saved, logView->Lines().toPlainText().toStdString() + "\n");

    logView->ClearButton().click();
    EXPECT_TRUE(logView->Lines().toPlainText().isEmpty());
    // Clear has to empty the log behind the window too, not just the text on show.
    EXPECT_TRUE(log.Frames().empty());
}

TEST(ProtocolLogMenu, TheProgramIconsMenuOpensTheLogBesideAbout) {
    ShellFixture f;
    FakePages pages{f.loop};
    CMainDlg dlg{f.ctx, pages.general, pages.edid, pages.matrix, pages.firmware};
    dlg.Open();
    CProtocolLog log{f.loop, f.state};
    MainWindowView view(dlg, f.boxes, f.state);
    // The log is handed over before the menu is read, as the test expects its entry there as the
    // second action.
    view.SetProtocolLog(log);

    const QList<QAction*> actions = view.SystemMenu().actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text().toStdString(), CMainDlg::kAboutItem.text);
    EXPECT_EQ(actions[1]->text().toStdString(), "Protocol log...");
    actions[1]->trigger();
    // The window is looked up only after the menu action has run, and checked for null before it
    // is used.
    ASSERT_NE(view.LogView(), nullptr);
    EXPECT_TRUE(view.LogView()->isVisible());
}

}  // namespace
}  // namespace mc::test
