// The notice, the wait box and the configuring dialog on the virtual clock.

#include <gtest/gtest.h>

#include "app/config_progress_dlg.h"
#include "app/notice_dlg.h"
#include "app/wait_dlg.h"
#include "app/wait_frames.h"
#include "shell_fixture.h"

namespace mc::test {
namespace {

using Lines = std::vector<std::string>;

// One notice text with the delay after which its opener's timer is to close it.
struct NoticeCase {
    const char* text;
    int closeAfterMs;
    // Names the case in the test's name, which otherwise shows the text's address.
    friend void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.text; }
};

class NoticeCloseTimer : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeCloseTimer, ClosesWhenTheOpenersTimerFires) {
    ShellFixture f;
    NoticeCloser opener(f.loop, f.boxes);
    // Armed before ShowNotice, which does not return until the notice is closed; set afterwards,
    // the timer would come too late to close it.
    opener.SetTimer(55, GetParam().closeAfterMs);
    f.boxes.ShowNotice(GetParam().text);  // returns once closed

    EXPECT_EQ(f.Timeline(TraceKind::NoticeOpened), Lines{"0 " + std::string(GetParam().text)});
    // A closing is recorded without a text, so its line is the time alone.
    EXPECT_EQ(f.Timeline(TraceKind::NoticeClosed), Lines{std::to_string(GetParam().closeAfterMs)});
    EXPECT_EQ(f.state.noticeShown, 0);
    EXPECT_FALSE(f.boxes.Notice().IsOpen());
}

// Two different delays show that the closing time comes from the opener's timer and not from a
// fixed time of the notice itself.
INSTANTIATE_TEST_SUITE_P(Texts, NoticeCloseTimer,
                         ::testing::Values(NoticeCase{"Time out!", 1500}, NoticeCase{"Matrix is in standby mode!", 2500}));

TEST(Notice, ASecondNoticeDoesNotOpenButTakesTheStoredText) {
    ShellFixture f;
    NoticeCloser opener(f.loop, f.boxes);
    bool sawPleaseWait = false, sawTimeOut = false;
    // Runs inside the first notice's modal loop, halfway between its opening at 0 and its closing
    // at 1500.
    f.loop.Schedule(500, [&] {
        f.boxes.ShowNotice("Time out!");  // must return at once
        // NoticeShows compares with the stored text, while Text() gives the one the open notice
        // displays. After the second ShowNotice the two differ, so "Please wait..." no longer
        // matches although it is still displayed.
        sawPleaseWait = f.boxes.NoticeShows("Please wait...");
        sawTimeOut = f.boxes.NoticeShows("Time out!");
        EXPECT_EQ(f.boxes.Notice().Text(), "Please wait...");
    });
    opener.SetTimer(55, 1500);
    f.boxes.ShowNotice("Please wait...");

    EXPECT_EQ(f.Timeline(TraceKind::NoticeOpened), Lines{"0 Please wait..."});
    EXPECT_EQ(f.Timeline(TraceKind::NoticeClosed), Lines{"1500"});
    EXPECT_FALSE(sawPleaseWait);
    EXPECT_TRUE(sawTimeOut);
    // The stored text still matches, so this shows that NoticeShows also needs the notice to be
    // open.
    EXPECT_FALSE(f.boxes.NoticeShows("Time out!"));  // closed now
}

TEST(Notice, OpenedAgainByTheHandlerThatClosedItShowsTheNewText) {
    // A standby reply closes the open notice and opens its own in the same handler, while the
    // first notice's loop has not returned yet: the second notice must still appear.
    ShellFixture f;
    NoticeCloser opener(f.loop, f.boxes);
    f.loop.Schedule(500, [&] {
        f.boxes.CloseNotice();
        // Setting timer 55 again must replace the 1500 ms one: the second notice is expected to
        // close at 500 + 2500 = 3000, where a leftover first timer would close it at 1500.
        opener.SetTimer(55, 2500);
        f.boxes.ShowNotice("Matrix is in standby mode!");
        // The notice is expected to be still open right after the nested call, which therefore
        // must not wait for the closing as the outer ShowNotice does.
        EXPECT_TRUE(f.boxes.NoticeShows("Matrix is in standby mode!"));
    });
    opener.SetTimer(55, 1500);
    f.boxes.ShowNotice("Please wait...");

    // The outer parentheses keep the commas of the list from splitting the macro's arguments; a
    // list of one element does without them.
    EXPECT_EQ(f.Timeline(TraceKind::NoticeOpened), (Lines{"0 Please wait...", "500 Matrix is in standby mode!"}));
    EXPECT_EQ(f.Timeline(TraceKind::NoticeClosed), (Lines{"500", "3000"}));
    EXPECT_EQ(f.boxes.Notice().Text(), "Matrix is in standby mode!");
    EXPECT_FALSE(f.boxes.Notice().IsOpen());
}

TEST(Wait, ClosedBoxLeavesTheScreenBeforeTheNoticeThatFollowsIt) {
    // A page's last reply closes the wait box and reports in one handler: the notice opens
    // inside the wait box's still unwinding loop, and only the notice may be on screen.
    ShellFixture f;
    NoticeCloser opener(f.loop, f.boxes);
    bool probed = false;
    f.loop.Schedule(500, [&] {
        f.boxes.CloseWait();
        opener.SetTimer(55, 1500);
        f.boxes.ShowNotice("Set successfully!");
    });
    // At 1000 the notice, opened at 500 and due to close at 2000, must be on screen. The flag
    // proves that this action ran, since expectations inside an action that never runs cannot
    // fail.
    f.loop.Schedule(1000, [&] {
        probed = true;
        EXPECT_TRUE(f.boxes.Notice().IsVisible());
        EXPECT_FALSE(f.boxes.Wait().IsVisible());
    });
    // Set before ShowWait because the box opens with whatever text the state holds.
    f.state.waitText = "Setting . . .";
    f.boxes.ShowWait();

    EXPECT_TRUE(probed);
    EXPECT_FALSE(f.boxes.Wait().IsVisible());
    EXPECT_FALSE(f.boxes.Notice().IsVisible());
}

TEST(Notice, ClosingWhatIsNotOpenIsHarmless) {
    ShellFixture f;
    f.boxes.CloseNotice();
    f.boxes.CloseWait();
    f.boxes.CloseConfig();
    // An empty trace means that not even a closing was recorded for boxes that were never open.
    EXPECT_TRUE(f.trace.Events().empty());
    EXPECT_EQ(f.state.noticeShown, 0);
    EXPECT_EQ(f.state.waitShown, 0);
}

// A page's wait-box animation: timer 60 every 500 ms, closed by the page at 2200 ms.
class AnimatingPage : public Window {
public:
    AnimatingPage(ShellFixture& f) : Window(f.loop), f_(f) {}
    // The timer has to run before ShowWait, which blocks until OnTimer closes the box. The page
    // keeps a reference to the fixture, which must therefore outlive it.
    void Start() {
        f_.state.waitText = FullWaitText("Setting");
        SetTimer(60, 500);
        f_.boxes.ShowWait();
    }

protected:
    void OnTimer(int) override {
        // The frame is set before the time is checked, so the tick at 2000 still records a text
        // and then closes the box; the test expects both at that time.
        f_.boxes.SetWaitText(NextWaitText(f_.state, "Setting"));
        if (f_.loop.NowMs() >= 2000) {
            KillTimer(60);
            f_.boxes.CloseWait();
        }
    }

private:
    ShellFixture& f_;
};

TEST(Wait, AnimationFramesFromPhaseZero) {
    ShellFixture f;
    AnimatingPage page(f);
    page.Start();

    EXPECT_EQ(f.Timeline(TraceKind::WaitOpened), Lines{"0 Setting . . ."});
    // The box opens with the full text and the frames then go through one, two and three dots. The
    // fourth tick, at 2000, starts again with one.
    EXPECT_EQ(f.Timeline(TraceKind::WaitText),
              (Lines{"500 Setting .    ", "1000 Setting . .  ", "1500 Setting . . .", "2000 Setting .    "}));
    EXPECT_EQ(f.Timeline(TraceKind::WaitClosed), Lines{"2000"});
    EXPECT_EQ(f.state.waitShown, 0);
}

TEST(Wait, FramesOfAVerbAreEquallyLong) {
    // Three dots, each after a space, make 6 characters, and shorter frames are filled up with
    // spaces: "Setting" gives 7 + 6 = 13 in every phase.
    for (const char* verb : {"Setting", "Copying", "Downloading"})
        for (int phase = 1; phase <= 3; ++phase)
            EXPECT_EQ(WaitFrame(verb, phase).size(), std::string(verb).size() + 6) << verb << phase;
    EXPECT_EQ(WaitFrame("Downloading", 2), "Downloading . .  ");
}

TEST(Wait, ASecondShowWaitDoesNothingAndTextOutsideTheBoxIsOnlyStored) {
    ShellFixture f;
    f.boxes.SetWaitText("Setting .    ");  // nothing open: stored only
    // The close sits behind the second ShowWait in the same handler, so the box closes at 100 only
    // if that call returns without waiting.
    f.loop.Schedule(100, [&] {
        f.boxes.ShowWait();  // already open: returns at once
        f.boxes.CloseWait();
    });
    f.boxes.ShowWait();
    EXPECT_EQ(f.Timeline(TraceKind::WaitOpened), Lines{"0 Setting .    "});
    // The text stored before the opening shows up in WaitOpened, not as a change of text.
    EXPECT_TRUE(f.trace.Of(TraceKind::WaitText).empty());
    EXPECT_EQ(f.Timeline(TraceKind::WaitClosed), Lines{"100"});
}

TEST(Config, AnimatesThenFailsAfterTenSecondsAndClosesTwoLater) {
    ShellFixture f;
    f.boxes.OpenConfig();

    EXPECT_EQ(f.Timeline(TraceKind::ConfigOpened), Lines{"0 Configuring . . ."});
    const Lines texts = f.Timeline(TraceKind::ConfigText);
    // Ticks come every 500 ms, so texts[i] belongs to 500 * (i + 1): index 18 is the frame at
    // 9500. At 10000 the time-out text comes in place of a twentieth frame. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(texts.size(), 20u);  // 19 animation frames and the time-out text
    EXPECT_EQ((Lines{texts[0], texts[1], texts[2], texts[3]}),
              (Lines{"500 Configuring . .  ", "1000 Configuring . . .", "1500 Configuring .    ",
                     "2000 Configuring . .  "}));
    // Eighteen ticks after texts[0] are six full rounds of three, so the same frame is back.
    EXPECT_EQ(texts[18], "9500 Configuring . .  ");
    EXPECT_EQ(texts[19], "10000 configure failed!");
    EXPECT_EQ(f.Timeline(TraceKind::ConfigClosed), Lines{"12000"});
}

TEST(Config, AnimationStepCarriesOverToTheNextOpening) {
    ShellFixture f;
    f.boxes.OpenConfig();  // 19 ticks from step 1 leave step 2
    // The step goes round 1, 2, 3: eighteen of the 19 ticks are full rounds and the last one moves
    // 1 to 2. The next opening therefore begins with the three-dot frame, where the first began
    // with two dots.
    EXPECT_EQ(f.boxes.Config().AnimationStep(), 2);
    // Cleared so that index 0 below is the first text of the second opening.
    f.trace.Clear();
    f.boxes.OpenConfig();
    ASSERT_FALSE(f.trace.Of(TraceKind::ConfigText).empty());
    EXPECT_EQ(f.trace.Of(TraceKind::ConfigText)[0].text, "Configuring . . .");
}

TEST(Config, ConfirmationReportsSuccessAtTheTimeOut) {
    ShellFixture f;
    // Confirming at 3000 does not end the dialog; the outcome is the last text recorded, which is
    // why back() is checked.
    f.loop.Schedule(3000, [&] { f.boxes.SetConfigConfirmed(); });
    f.boxes.OpenConfig();
    EXPECT_EQ(f.trace.Of(TraceKind::ConfigText).back().text, "Matrix configuration completed successfully!");
    EXPECT_FALSE(f.boxes.Config().Confirmed());  // used up
}

TEST(Config, AnEarlierConfirmationDoesNotLeakIntoALaterOpening) {
    ShellFixture f;
    f.loop.Schedule(1000, [&] {
        f.boxes.SetConfigConfirmed();
        f.boxes.CloseConfig();  // closed before its time-out could use the confirmation
    });
    f.boxes.OpenConfig();
    // Makes sure the confirmation is really left over after the early closing; without that, the
    // second opening would prove nothing.
    ASSERT_TRUE(f.boxes.Config().Confirmed());
    f.trace.Clear();
    f.boxes.OpenConfig();
    // A failure text here means that opening the dialog discards the old confirmation, since
    // nothing confirmed this second run.
    EXPECT_EQ(f.trace.Of(TraceKind::ConfigText).back().text, "configure failed!");
}

TEST(Config, OwnTextStopsAnimationAndTimeOut) {
    ShellFixture f;
    f.loop.Schedule(1200, [&] { f.boxes.SetConfigText("Searching Matrix IP . . ."); });
    // The box needs this close, because its own time-out no longer runs once it has been given a
    // text.
    f.loop.Schedule(30000, [&] { f.boxes.CloseConfig(); });
    f.boxes.OpenConfig();
    // The frame due at 1500 and the failure text due at 10000 are both absent, which shows that
    // the two timers stopped at 1200.
    EXPECT_EQ(f.Timeline(TraceKind::ConfigText),
              (Lines{"500 Configuring . .  ", "1000 Configuring . . .", "1200 Searching Matrix IP . . ."}));
    EXPECT_EQ(f.Timeline(TraceKind::ConfigClosed), Lines{"30000"});
}

TEST(Boxes, KeysAreSwallowedAndChangeNothing) {
    ShellFixture f;
    NoticeCloser opener(f.loop, f.boxes);
    f.loop.Schedule(100, [&] {
        for (Window* box : std::initializer_list<Window*>{&f.boxes.Notice(), &f.boxes.Wait(), &f.boxes.Config()})
            for (int key : {kKeyReturn, kKeyEscape, kKeySpace}) EXPECT_TRUE(box->DispatchKeyDown(key));
        EXPECT_TRUE(f.boxes.Notice().IsOpen());
    });
    opener.SetTimer(55, 1500);
    f.boxes.ShowNotice("Set successfully!");
    EXPECT_EQ(f.Timeline(TraceKind::NoticeClosed), Lines{"1500"});
}

}  // namespace
}  // namespace mc::test
