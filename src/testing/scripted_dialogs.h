#pragma once
// System dialogs for tests: the test queues the operator's answers to the file chooser, and
// every question goes into the loop's trace, so a test can say "the chooser was asked with
// this title and filter at 200 ms" and "the message box said this from 300 to 800 ms".

#include <deque>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "platform/system_dialogs.h"
#include "testing/trace.h"

namespace mc {

class ScriptedDialogs final : public SystemDialogs {
public:
    explicit ScriptedDialogs(EventLoop& loop) : loop_(loop) {}

    // The next chooser picks `path` (completed with the request's default extension, as
    // the real chooser completes a typed name), or is cancelled. Answers are taken in order;
    // a chooser with no answer left is cancelled.
    void AnswerWithFile(std::string path) { answers_.emplace_back(std::move(path)); }
    void AnswerWithCancel() { answers_.emplace_back(std::nullopt); }
    bool AllAnswersTaken() const { return answers_.empty(); }

    // How long a message box stays open before OK is pressed, in the loop's time; the
    // box runs a nested loop meanwhile. 0 (the default): OK at once, no nested loop.
    void PressOkAfter(int ms) { okAfterMs_ = ms; }
    // The next question is answered Yes or No; answers are taken in order, and a question
    // with no answer left is answered No.
    void AnswerQuestionWith(bool yes) { questionAnswers_.push_back(yes); }

    // Trace: FileChooserOpened (title, detail: filter), then FileChosen (path) or
    // FileChooserCancelled.
    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& request) override;
    // Trace: MessageBoxOpened (text), MessageBoxClosed.
    void ShowMessageBox(std::string_view text) override;
    // Trace: MessageBoxOpened (text, detail "Yes/No"), MessageBoxClosed (text "Yes" or "No").
    bool AskYesNo(std::string_view question) override;

private:
    void Record(TraceKind kind, std::string text = {}, std::string detail = {}) const;

    EventLoop& loop_;
    std::deque<std::optional<std::string>> answers_;
    int okAfterMs_ = 0;
    std::deque<bool> questionAnswers_;
};

}  // namespace mc
