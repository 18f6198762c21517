/*
 * Checks that queued answers stand in for a user at file choosers, questions and message boxes, at
 * exact virtual times. Each test queues its answers first, schedules the calls that open the
 * dialogs, then runs the loop. The results are compared twice: as the values returned to the
 * caller, and as trace lines that carry the time of each opening and closing.
 */
#include "testing/scripted_dialogs.h"

#include <gtest/gtest.h>

#include "testing/trace.h"
#include "testing/virtual_event_loop.h"
#include "probe_window.h"

namespace mc {
namespace {

// One trace event as a line: "200 FileChooserOpened Open EDID | Binary file(*.BIN)|*.BIN||".
std::vector<std::string> Lines(const Trace& trace) {
    std::vector<std::string> out;
    for (const TraceEvent& e : trace.Events()) {
        std::string line = std::to_string(e.timeMs) + " " + TraceKindName(e.kind);
        if (!e.text.empty()) line += " " + e.text;
        if (!e.detail.empty()) line += " | " + e.detail;
        out.push_back(line);
    }
    return out;
}

class ScriptedDialogsTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the trace already exists when the loop is pointed at
    // it.
    ScriptedDialogsTest() { loop.SetTrace(&trace); }

    // The loop has to stay the first member, because trace and dialogs are constructed from it.
    VirtualEventLoop loop;
    Trace trace{loop};
    ScriptedDialogs dialogs{loop};
};

TEST_F(ScriptedDialogsTest, ChooserTakesTheQueuedAnswersInOrderAndCancelsWhenNoneIsLeft) {
    const OpenFileRequest edid{"Open EDID", "Binary file(*.BIN)|*.BIN||", "BIN"};
    dialogs.AnswerWithFile("/tmp/monitor");
    dialogs.AnswerWithCancel();
    dialogs.AnswerWithFile("/tmp/tv.BIN");
    std::vector<std::optional<std::string>> answers;
    // Four calls meet three queued answers. The one at 500 finds the queue empty and returns
    // nullopt, traced just like the scripted cancel at 300.
    for (std::int64_t at : {200, 300, 400, 500})
        loop.Schedule(at, [&] { answers.push_back(dialogs.ChooseOpenFile(edid)); });
    loop.RunFor(1000);

    // The request's default extension completes /tmp/monitor to /tmp/monitor.BIN, while
    // /tmp/tv.BIN already has one and comes back unchanged.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"/tmp/monitor.BIN", std::nullopt,
                                                                "/tmp/tv.BIN", std::nullopt}));
    EXPECT_TRUE(dialogs.AllAnswersTaken());
    EXPECT_EQ(Lines(trace), (std::vector<std::string>{
                                "200 FileChooserOpened Open EDID | Binary file(*.BIN)|*.BIN||",
                                "200 FileChosen /tmp/monitor.BIN",
                                "300 FileChooserOpened Open EDID | Binary file(*.BIN)|*.BIN||",
                                "300 FileChooserCancelled",
                                "400 FileChooserOpened Open EDID | Binary file(*.BIN)|*.BIN||",
                                "400 FileChosen /tmp/tv.BIN",
                                "500 FileChooserOpened Open EDID | Binary file(*.BIN)|*.BIN||",
                                "500 FileChooserCancelled",
                            }));
}

TEST_F(ScriptedDialogsTest, MessageBoxReturnsAtOnceByDefault) {
    loop.Schedule(100, [&] { dialogs.ShowMessageBox("Write to Part_2.1.0.0 failed"); });
    loop.RunFor(200);
    // Opening and closing carry the same time, 100, so an unscripted box takes no virtual time.
    EXPECT_EQ(Lines(trace),
              (std::vector<std::string>{"100 MessageBoxOpened Write to Part_2.1.0.0 failed",
                                        "100 MessageBoxClosed"}));
}

// Questions take the queued answers in order, then No.
TEST_F(ScriptedDialogsTest, QuestionsTakeTheirAnswersInOrderThenNo) {
    dialogs.AnswerQuestionWith(true);
    dialogs.AnswerQuestionWith(false);
    std::vector<bool> answers;
    loop.Schedule(100, [&] {
        for (int i = 0; i < 3; ++i) answers.push_back(dialogs.AskYesNo("Fit?"));
    });
    loop.RunFor(200);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    // A question is traced as a message box with Yes/No as its detail, and its closing line names
    // the answer given.
    EXPECT_EQ(Lines(trace), (std::vector<std::string>{"100 MessageBoxOpened Fit? | Yes/No", "100 MessageBoxClosed Yes",
                                                      "100 MessageBoxOpened Fit? | Yes/No", "100 MessageBoxClosed No",
                                                      "100 MessageBoxOpened Fit? | Yes/No", "100 MessageBoxClosed No"}));
}

TEST_F(ScriptedDialogsTest, HeldMessageBoxKeepsTimersRunningUntilOkIsPressed) {
    // Declared before the page, which keeps a reference to it and writes there from its handlers.
    std::vector<std::string> log;
    ProbeWindow page(loop, log, "page");
    page.SetTimer(7, 200);
    dialogs.PressOkAfter(500);
    loop.Schedule(100, [&] {
        dialogs.ShowMessageBox("Write to Part_2.1.0.0 failed");
        log.push_back("t=" + std::to_string(loop.NowMs()) + " handler goes on");
        page.KillTimer(7);
    });
    loop.RunFor(1000);
    // The box opens at 100 and OK comes 500 later, at 600. The page's timer ticks at 200 and 400
    // while ShowMessageBox is still waiting; at 600 the handler goes on and kills the timer before
    // a third tick.
    EXPECT_EQ(log, (std::vector<std::string>{"t=200 page timer 7", "t=400 page timer 7",
                                             "t=600 handler goes on"}));
    EXPECT_EQ(Lines(trace),
              (std::vector<std::string>{"100 MessageBoxOpened Write to Part_2.1.0.0 failed",
                                        "600 MessageBoxClosed"}));
    EXPECT_TRUE(loop.Problems().empty());
}

}  // namespace
}  // namespace mc
