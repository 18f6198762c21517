/*
 * Builds each dialog on the stack over the current owner, runs it through RunActive until it
 * closes, and reduces the outcome to a plain value: a path or nothing, or yes or no. The calls
 * block their caller, while Qt's nested loop goes on handling events.
 */
#include "qt/qt_system_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "platform/file_filter.h"
#include "qt/view_units.h"

namespace mc {

namespace {

// Runs `dialog` modally, taking the keyboard once it shows: without a window manager
// (Xvfb) nothing else would hand it to the new window, and typed keys would go elsewhere.
int RunActive(QDialog& dialog) {
    // A zero timer fires only once exec() is processing events, by which time the dialog has been
    // shown. Passing the dialog as context drops the call if the dialog is gone first.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.activateWindow(); });
    return dialog.exec();
}

}  // namespace

std::optional<std::string> QtSystemDialogs::ChooseOpenFile(const OpenFileRequest& request) {
    QFileDialog chooser(owner_, ToQString(request.title));
    chooser.setObjectName(kChooserName);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    QStringList nameFilters;
    for (const std::string& filter : NameFilters(request.filter)) nameFilters << ToQString(filter);
    // With no filters from the request, the chooser keeps its own default.
    if (!nameFilters.isEmpty()) chooser.setNameFilters(nameFilters);
    chooser.setDefaultSuffix(ToQString(request.defaultExtension));
    if (RunActive(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return chooser.selectedFiles().first().toStdString();
}

void QtSystemDialogs::ShowMessageBox(std::string_view text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, owner_);
    box.setObjectName(kMessageBoxName);
    RunActive(box);
}

bool QtSystemDialogs::AskYesNo(std::string_view question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    QString::fromUtf8(question.data(), static_cast<qsizetype>(question.size())),
                    QMessageBox::Yes | QMessageBox::No, owner_);
    box.setObjectName(kMessageBoxName);
    box.setDefaultButton(QMessageBox::No);
    RunActive(box);
    // Only the Yes button counts as yes. No is the default, so pressing Enter straight away
    // answers false.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

}  // namespace mc
