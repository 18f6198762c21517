#pragma once
// The system dialogs on Qt: a file chooser and a message box, each run modally by Qt over the
// owner widget. Their nested loops are Qt's own, which also serve the QtEventLoop's timers
// and socket notifiers, so the program keeps running underneath. The chooser is Qt's own
// widget dialog, not the desktop's: it looks and behaves the same on every desktop and under
// Xvfb, where a typed path and Enter pick a file.

#include <QPointer>
#include <QWidget>

#include "platform/system_dialogs.h"

namespace mc {

class QtSystemDialogs final : public SystemDialogs {
public:
    // The owner may come later (SetOwner): the main window's view is built after the pages.
    explicit QtSystemDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }

    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    void ShowMessageBox(std::string_view text) override;
    bool AskYesNo(std::string_view question) override;

    // Object names of the two dialogs while they are open, for finding them among top-level
    // widgets.
    static constexpr const char* kChooserName = "fileChooser";
    static constexpr const char* kMessageBoxName = "messageBox";

private:
    QPointer<QWidget> owner_;
};

}  // namespace mc
