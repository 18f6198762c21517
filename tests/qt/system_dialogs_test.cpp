// The Qt file chooser and message box: a path typed into the chooser's name field and Enter
// pick a file, the request's title and filter reach the dialog, and the message box waits
// for OK while the program's timers go on.
#include "qt/qt_system_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/window.h"
#include "qt/qt_event_loop.h"

namespace mc {
namespace {

// After a failure: ends every dialog's loop, so the test goes on to report it.
void RejectEveryDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

// The open top-level dialog named `name`, or null.
QDialog* OpenDialog(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    return nullptr;
}

// Runs `act` on the chooser as soon as it is open and has the keyboard (checked on every
// pass of the event loop, so it acts from inside the chooser's own loop): the application's
// active window, which on Windows follows the system's activation a pass later. A chooser that
// never gets there fails the test and is closed.
void WhenChooserOpen(std::function<void(QFileDialog&)> act, int passesLeft = 10000) {
    QTimer::singleShot(0, [=] {
        if (auto* chooser = qobject_cast<QFileDialog*>(OpenDialog(QtSystemDialogs::kChooserName));
            chooser && QApplication::activeWindow() == chooser)
            return act(*chooser);
        if (passesLeft > 0) return WhenChooserOpen(act, passesLeft - 1);
        ADD_FAILURE() << "the chooser never took the keyboard";
        RejectEveryDialog();
    });
}

class QtSystemDialogsTest : public ::testing::Test {
protected:
    QString MakeFile(const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x00\xFF", 2);
        return path;
    }

    QTemporaryDir folder;
    QtSystemDialogs dialogs;
    const OpenFileRequest edidRequest{"Open EDID file", "Binary file(*.BIN)|*.BIN||", "BIN"};
};

TEST_F(QtSystemDialogsTest, TypedPathAndEnterPickTheFile) {
    const QString file = MakeFile("monitor.BIN");
    struct Case {
        const char* name;
        QString typed;
    };
    for (const Case& c :
         {Case{"full name", file}, Case{"without extension", folder.filePath("monitor")}}) {
        SCOPED_TRACE(c.name);
        // Keys go where the keyboard is: that must be the name field.
        WhenChooserOpen([typed = c.typed](QFileDialog& chooser) {
            QWidget* keyboard = QApplication::focusWidget();
            if (keyboard != chooser.findChild<QLineEdit*>("fileNameEdit")) {
                ADD_FAILURE() << "the keyboard is not in the name field";
                return chooser.reject();
            }
            QTest::keyClicks(keyboard, typed);
            // Dropped with the chooser once Enter has closed it; armed first, as Enter may
            // open a box of the chooser's own that runs a loop of its own.
            QTimer::singleShot(0, &chooser, [] {
                ADD_FAILURE() << "Enter left the chooser open";
                RejectEveryDialog();
            });
            QTest::keyClick(keyboard, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.ChooseOpenFile(edidRequest), file.toStdString());
    }
}

TEST_F(QtSystemDialogsTest, TitleAndFilterArriveInTheChooserAndCancelGivesNothing) {
    QString title;
    QStringList nameFilters;
    QString suffix;
    WhenChooserOpen([&](QFileDialog& chooser) {
        title = chooser.windowTitle();
        nameFilters = chooser.nameFilters();
        suffix = chooser.defaultSuffix();
        QTest::keyClick(&chooser, Qt::Key_Escape);
    });
    const auto chosen = dialogs.ChooseOpenFile(
        {"Open firmware", "Binary file(*.BIN)|*.BIN|Firmware(*.fw;*.BIN)|*.fw;*.BIN||", "fw"});
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(title, "Open firmware");
    EXPECT_EQ(nameFilters,
              (QStringList{"Binary file(*.BIN) (*.BIN)", "Firmware(*.fw;*.BIN) (*.fw *.BIN)"}));
    EXPECT_EQ(suffix, "fw");
}

// A core window whose timer ticks on the program's loop.
class Ticker : public Window {
public:
    explicit Ticker(EventLoop& loop) : Window(loop) {}
    std::function<void()> onTick;

protected:
    void OnTimer(int) override { onTick(); }
};

TEST_F(QtSystemDialogsTest, MessageBoxWaitsForOkWhileTimersRun) {
    QtEventLoop loop;
    Ticker ticker(loop);
    int ticks = 0;
    QString shown;
    // The third tick presses OK: the box must be open and the loop's timers running under it.
    ticker.onTick = [&] {
        if (++ticks < 3) return;
        ticker.KillTimer(1);
        if (auto* box = qobject_cast<QMessageBox*>(OpenDialog(QtSystemDialogs::kMessageBoxName))) {
            shown = box->text();
            return QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
        ADD_FAILURE() << "no message box open";
        RejectEveryDialog();
    };
    ticker.SetTimer(1, 1);
    dialogs.ShowMessageBox("Write to Part_2.1.0.0 failed");
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, "Write to Part_2.1.0.0 failed");
}

// The question answers what the operator pressed: Yes is true; No, and closing it, false.
TEST_F(QtSystemDialogsTest, TheQuestionAnswersWhatWasPressed) {
    QtEventLoop loop;
    Ticker ticker(loop);
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        QString shown;
        ticker.onTick = [&] {
            ticker.KillTimer(1);
            if (auto* box = qobject_cast<QMessageBox*>(OpenDialog(QtSystemDialogs::kMessageBoxName))) {
                shown = box->text();
                return QTest::mouseClick(box->button(button), Qt::LeftButton);
            }
            ADD_FAILURE() << "no question open";
            RejectEveryDialog();
        };
        ticker.SetTimer(1, 1);
        EXPECT_EQ(dialogs.AskYesNo("Take its base block?"), button == QMessageBox::Yes);
        EXPECT_EQ(shown, "Take its base block?");
    }
}

}  // namespace
}  // namespace mc
