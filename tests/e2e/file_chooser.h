#pragma once
// The program's file chooser answered as a person does: the path typed, Enter.

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace mc::test {

// Types `path` into the file chooser once it is open and presses Enter.
inline void AnswerChooser(const std::string& path, int passesLeft = 10000) {
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible() && chooser->isActiveWindow()) {
                QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(path));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                return;
            }
        if (passesLeft > 0) return AnswerChooser(path, passesLeft - 1);
        ADD_FAILURE() << "the chooser never opened";
    });
}

}  // namespace mc::test
