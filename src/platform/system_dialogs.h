#pragma once
// The desktop's own dialogs a page may open: the open-file chooser, the plain message box
// with an OK button and the yes-or-no question. Both are modal; the program's timers and links keep running while one
// is open. Implementations: QtSystemDialogs in the program, ScriptedDialogs in tests.

#include <optional>
#include <string>
#include <string_view>

namespace mc {

struct OpenFileRequest {
    std::string title;
    std::string filter;  // the old desktop form, see platform/file_filter.h
    std::string
        defaultExtension;  // without the dot, added to a name typed without one; may be empty
};

class SystemDialogs {
public:
    virtual ~SystemDialogs() = default;

    // The path of an existing file the operator chose, or nothing when they cancelled.
    virtual std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) = 0;
    // Returns once the operator has pressed OK.
    virtual void ShowMessageBox(std::string_view text) = 0;
    // A question with Yes and No; true for Yes. A desktop with no one to ask (the command
    // line) answers No, which leaves everything as it was.
    virtual bool AskYesNo(std::string_view) { return false; }
};

}  // namespace mc
