/*
 * Answers the program's dialogs from queues a test fills, and records each opening and its outcome
 * in the loop's trace. The chooser and the question take one answer and return without running the
 * loop. A message box with a delay runs a nested modal loop instead, so timers and scheduled
 * actions go on while it is open.
 */
#include "testing/scripted_dialogs.h"

#include "platform/file_filter.h"
#include "testing/trace.h"
#include "platform/window.h"

namespace mc {

namespace {

// The message box while it waits for its OK: a window whose one timer presses it.
class HeldMessageBox : public Window {
public:
    explicit HeldMessageBox(EventLoop& loop) : Window(loop) {}

    void RunFor(int ms) {
        // The timer is armed first because DoModal returns only once the dialog has ended.
        SetTimer(kOkTimer, ms);
        DoModal();
    }

protected:
    void OnTimer(int timerId) override {
        KillTimer(timerId);
        EndDialog();
    }

private:
    static constexpr int kOkTimer = 1;
};

}  // namespace

std::optional<std::string> ScriptedDialogs::ChooseOpenFile(const OpenFileRequest& request) {
    Record(TraceKind::FileChooserOpened, request.title, request.filter);
    std::optional<std::string> answer;
    if (!answers_.empty()) {
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    // A queued cancel and an empty queue both arrive here as an empty optional, so they look the
    // same in the trace.
    if (!answer) {
        Record(TraceKind::FileChooserCancelled);
        return std::nullopt;
    }
    // The trace gets the completed path, the same one the caller receives, not the name the test
    // queued.
    std::string path = WithDefaultExtension(std::move(*answer), request.defaultExtension);
    Record(TraceKind::FileChosen, path);
    return path;
}

void ScriptedDialogs::ShowMessageBox(std::string_view text) {
    Record(TraceKind::MessageBoxOpened, std::string(text));
    if (okAfterMs_ > 0) HeldMessageBox(loop_).RunFor(okAfterMs_);
    Record(TraceKind::MessageBoxClosed);
}

bool ScriptedDialogs::AskYesNo(std::string_view question) {
    Record(TraceKind::MessageBoxOpened, std::string(question), "Yes/No");
    // The empty check comes first because front() on an empty deque is undefined; it also makes No
    // the answer when none is left.
    const bool yes = !questionAnswers_.empty() && questionAnswers_.front();
    if (!questionAnswers_.empty()) questionAnswers_.pop_front();
    Record(TraceKind::MessageBoxClosed, yes ? "Yes" : "No");
    return yes;
}

void ScriptedDialogs::Record(TraceKind kind, std::string text, std::string detail) const {
    if (TraceSink* trace = loop_.GetTrace())
        trace->RecordDetailed(kind, std::move(text), std::move(detail));
}

}  // namespace mc
