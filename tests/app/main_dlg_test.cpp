// The main window with four fake pages on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_dlg.h"
#include "app/page_busy.h"
#include "fake_page.h"
#include "link/messages.h"
#include "shell_fixture.h"

namespace mc::test {
namespace {

using Lines = std::vector<std::string>;

class CountingHost : public MainWindowHost {
public:
    int drags = 0, minimizes = 0;
    void BeginWindowDrag() override { ++drags; }
    void MinimizeWindow() override { ++minimizes; }
};

// ShellFixture must stay the first base: bases are built in the order listed, and FakePages takes
// the loop that ShellFixture owns. As a member, the window is built after the pages and destroyed
// before them.
struct MainFixture : ShellFixture, FakePages {
    CMainDlg main{ctx, general, edid, matrix, firmware};
    CountingHost host;

    MainFixture() : FakePages(loop) {
        main.SetHost(&host);
        main.Open();
        // Opening shows the General page and leaves notes. Dropping them lets a test compare the
        // complete list with what its own clicks caused.
        trace.Clear();
    }

    Lines Notes() const { return Timeline(TraceKind::Note); }
    bool TabButtonsEnabled() const {
        for (int id : CMainDlg::kTabCommandIds)
            if (!main.Item(id).enabled) return false;
        return true;
    }
};

constexpr int kGeneralLabel = CMainDlg::kTabLabelIds[kTabGeneral];
constexpr int kEdidLabel = CMainDlg::kTabLabelIds[kTabEdid];
constexpr int kMatrixLabel = CMainDlg::kTabLabelIds[kTabMatrix];
constexpr int kFirmwareLabel = CMainDlg::kTabLabelIds[kTabFirmware];

// A page change tells all four pages first, before the chosen one prepares. The leading 0 is
// virtual time in ms, so the list fits a change made before the clock has moved.
const Lines kAllStarted{"0 general started", "0 edid started", "0 matrix started", "0 firmware started"};

Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MainWindow, OpensWithTheGeneralPageAndItsTitleBar) {
    MainFixture f;
    EXPECT_EQ(f.ctx.mainWindow, f.main.Handle());
    EXPECT_EQ(f.ports.FailureTarget(), f.main.Handle());
    EXPECT_EQ(f.main.ItemText(CMainDlg::kCaptionId), "Selvane Der6.26");
    EXPECT_EQ(f.main.tabSelected, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_TRUE(f.general.IsCreated() && f.general.IsVisible());
    // Pages are created on their first showing, not when the main window opens.
    EXPECT_FALSE(f.edid.IsCreated() || f.matrix.IsCreated() || f.firmware.IsCreated());
    for (int timer = 1; timer <= 4; ++timer) EXPECT_FALSE(f.main.TimerArmed(timer));  // no resume at opening

    const CSkinButton* close = f.main.Button(CMainDlg::kCloseId);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->IconFor(SkinState::Hot), 174);
    EXPECT_EQ(close->IconFor(SkinState::Normal), 173);
    EXPECT_EQ(close->Tooltip(), "Close");
    EXPECT_EQ(f.main.Button(CMainDlg::kMinimizeId)->Tooltip(), "Minimize");
    EXPECT_EQ(f.main.Item(kGeneralLabel).backColor, Rgb(240, 245, 230));
    EXPECT_EQ(f.main.Item(kEdidLabel).textColor, Rgb(255, 255, 255));
}

TEST(MainWindow, SerialPageChangeRunsItsStepsInOrder) {
    MainFixture f;
    f.main.MouseDown(kEdidLabel);
    // The page being entered prepares first and gets no stop. The other three do, although Matrix
    // and Firmware have not been created yet, so StopSerial must cope with that. The new page is
    // shown before the old one is hidden.
    const Lines atOnce = Join(kAllStarted, {"0 edid prepare", "0 general stop", "0 matrix stop", "0 firmware stop",
                                            "0 edid create", "0 edid shown", "0 general hidden"});
    EXPECT_EQ(f.Notes(), atOnce);

    // Two steps pin the resume to exactly 150 ms: absent at 149, present 1 ms later.
    f.loop.RunFor(149);
    EXPECT_EQ(f.Notes(), atOnce);
    f.loop.RunFor(1);
    EXPECT_EQ(f.Notes(), Join(atOnce, {"150 edid resume"}));

    EXPECT_EQ(f.state.activePage, 2);
    EXPECT_EQ(f.main.tabSelected, (std::array<int, 4>{0, 1, 0, 0}));
    // 1001 is the EDID tab's button, 1000 the General tab's. Slot 2 is a background and slot 3 its
    // text colour: the chosen tab is black on pale, the tab left behind white on grey.
    EXPECT_EQ(f.main.Button(1001)->Slot(2), Rgb(240, 245, 230));
    EXPECT_EQ(f.main.Button(1001)->Slot(3), Rgb(0, 0, 0));
    EXPECT_EQ(f.main.Button(1000)->Slot(2), Rgb(128, 128, 128));
    EXPECT_EQ(f.main.Button(1000)->Slot(3), Rgb(255, 255, 255));
    EXPECT_EQ(f.main.ControlColor(kEdidLabel), (ControlColors{Rgb(0, 0, 0), Rgb(240, 245, 230), false}));
    EXPECT_EQ(f.main.ControlColor(kGeneralLabel), (ControlColors{Rgb(255, 255, 255), Rgb(30, 144, 225), false}));
}

TEST(MainWindow, TcpPageChangeConnectsTheShownPage) {
    MainFixture f;
    f.state.linkMode = LinkMode::Tcp;
    // With the link up, a connect after the old page is hidden takes the place of the serial
    // change's stops.
    f.state.tcpLinkUp = 1;
    f.main.MouseDown(kMatrixLabel);
    f.loop.RunFor(150);
    EXPECT_EQ(f.Notes(), Join(kAllStarted, {"0 matrix prepare", "0 matrix create", "0 matrix shown",
                                            "0 general hidden", "0 matrix connect", "150 matrix resume"}));
}

TEST(MainWindow, TcpPageChangeWithoutLinkShowsTheNoticeAndStops) {
    MainFixture f;
    f.state.linkMode = LinkMode::Tcp;
    f.main.MouseDown(kFirmwareLabel);  // returns once the notice has closed itself
    // The notice took the clock to 1500 ms. The extra 1000 ms would bring out a late resume; its
    // absence shows the change ended with the notice.
    f.loop.RunFor(1000);

    EXPECT_EQ(f.Timeline(TraceKind::NoticeOpened), Lines{"0 Connect to Matrix failed!"});
    EXPECT_EQ(f.Timeline(TraceKind::NoticeClosed), Lines{"1500"});
    EXPECT_EQ(f.Notes(), Join(kAllStarted, {"0 firmware prepare", "0 firmware create", "0 firmware shown",
                                            "0 general hidden"}));
    EXPECT_TRUE(f.firmware.IsVisible());
}

TEST(MainWindow, APageLeftBeforeItsResumeDoesNotTakeUpItsLink) {
    MainFixture f;
    f.main.MouseDown(kEdidLabel);
    // 50 ms short of the EDID page's resume. The second change must drop that timer and count its
    // own 150 ms, giving 250 ms for Matrix.
    f.loop.RunFor(100);
    f.main.MouseDown(kMatrixLabel);
    f.loop.RunFor(1000);
    const Lines notes = f.Notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "150 edid resume"), 0);
    EXPECT_EQ(notes.back(), "250 matrix resume");
}

struct ResumeCase {
    int label;
    const char* page;
    int timer;
    // Names the case in the test's name, which otherwise shows the case's addresses.
    friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.page; }
};

class ResumeTimer : public ::testing::TestWithParam<ResumeCase> {};

// The General case is a click on the tab already shown: the whole change runs again.
TEST_P(ResumeTimer, ThePageShownResumesItsLinkAfter150Ms) {
    MainFixture f;
    f.main.MouseDown(GetParam().label);
    EXPECT_TRUE(f.main.TimerArmed(GetParam().timer));
    f.loop.RunFor(150);
    EXPECT_EQ(f.Notes().back(), "150 " + std::string(GetParam().page) + " resume");
    EXPECT_FALSE(f.main.TimerArmed(GetParam().timer));
    // A repeating timer would add a resume at 300 ms.
    f.loop.RunFor(1000);
    EXPECT_EQ(f.Notes().back(), "150 " + std::string(GetParam().page) + " resume");  // once
}

// Timer ids are not the numbers kept in activePage: the Matrix page is 3 there but resumes on
// timer 4.
INSTANTIATE_TEST_SUITE_P(Pages, ResumeTimer,
                         ::testing::Values(ResumeCase{kGeneralLabel, "general", 1}, ResumeCase{kEdidLabel, "edid", 2},
                                           ResumeCase{kFirmwareLabel, "firmware", 3},
                                           ResumeCase{kMatrixLabel, "matrix", 4}));

TEST(MainWindow, ShowingTheGeneralPageMarksItReentered) {
    MainFixture f;
    f.main.MouseDown(kEdidLabel);
    // Cleared after the first change, so a later 1 comes from the changes below. Going from EDID
    // to Matrix leaves generalReentered at 0; entering General sets both flags before MouseDown
    // returns.
    f.state.generalReentered = 0;
    f.state.tcpStatusIgnored = 0;
    f.main.MouseDown(kMatrixLabel);
    EXPECT_EQ(f.state.generalReentered, 0);
    f.main.MouseDown(kGeneralLabel);
    EXPECT_EQ(f.state.generalReentered, 1);
    EXPECT_EQ(f.state.tcpStatusIgnored, 1);
    EXPECT_EQ(f.state.activePage, 1);
    EXPECT_EQ(f.main.tabSelected, (std::array<int, 4>{1, 0, 0, 0}));
}

TEST(MainWindow, BusyPagesRefuseTabClicksButTheWindowStillDrags) {
    for (bool matrixBusy : {true, false}) {  // else an upgrade runs
        MainFixture f;
        (matrixBusy ? f.matrix : f.firmware).blocks = true;
        for (int label : CMainDlg::kTabLabelIds) f.main.MouseDown(label);
        f.loop.RunFor(500);
        // Even the started note is missing, so the refusal comes before the first step of a
        // change.
        EXPECT_TRUE(f.Notes().empty()) << matrixBusy;
        EXPECT_EQ(f.main.tabSelected, (std::array<int, 4>{1, 0, 0, 0}));
        EXPECT_EQ(f.state.activePage, 1);

        f.main.MouseDown(CMainDlg::kCaptionId);
        f.main.MouseDown(0);
        // Two presses, two drags: the four refused label presses did not start one.
        EXPECT_EQ(f.host.drags, 2);
    }
}

struct BusyCase {
    bool startEnabled;
    WPARAM value;
    bool endEnabled;
    friend void PrintTo(const BusyCase& c, std::ostream* os) {
        *os << (c.startEnabled ? "enabled" : "disabled") << ", busy " << c.value;
    }
};

class PageBusy : public ::testing::TestWithParam<BusyCase> {};

TEST_P(PageBusy, OneDisablesZeroEnablesOthersChangeNothing) {
    MainFixture f;
    if (!GetParam().startEnabled) f.main.Deliver(WM_PAGE_BUSY, 1, 0);
    ASSERT_EQ(f.TabButtonsEnabled(), GetParam().startEnabled);
    PostPageBusy(f.ctx, GetParam().value);
    EXPECT_EQ(f.TabButtonsEnabled(), GetParam().startEnabled);  // posted, not yet handled
    f.loop.RunUntilIdle();
    EXPECT_EQ(f.TabButtonsEnabled(), GetParam().endEnabled);
    ASSERT_EQ(f.trace.Of(TraceKind::PageBusy).size(), 1u);
    EXPECT_EQ(f.trace.Of(TraceKind::PageBusy)[0].value, static_cast<std::int64_t>(GetParam().value));
}

// 1 and 0 start from the opposite state so that their effect shows; 2 is tried from both, since
// from one alone it could pass for a value that enables or disables.
INSTANTIATE_TEST_SUITE_P(Values, PageBusy,
                         ::testing::Values(BusyCase{true, 1, false}, BusyCase{false, 0, true}, BusyCase{true, 2, true},
                                           BusyCase{false, 2, false}));

TEST(MainWindow, SerialFailureStopsEveryPagesLink) {
    MainFixture f;
    f.loop.Post(f.main.Handle(), WM_MAIN_REQUEST, kRequestSerialFailed, 0);
    f.loop.Post(f.main.Handle(), WM_MAIN_REQUEST, 2, 0);  // no such request
    f.loop.RunUntilIdle();
    EXPECT_EQ(f.Notes(), (Lines{"0 edid stop", "0 matrix stop", "0 firmware stop", "0 general disconnect"}));
}

// The network re-configuration: the dialog asks for the configuring box, the device
// confirms at 1000 ms, the main window searches again and the answer (or its absence)
// ends it.
TEST(MainWindow, ReconfigurationFindsTheDeviceAgain) {
    MainFixture f;
    f.loop.Post(f.main.Handle(), WM_MAIN_REQUEST, kRequestOpenConfigDialog, 0);
    f.loop.Schedule(1000, [&] { f.loop.Post(f.main.Handle(), WM_NETCONFIG_NOTIFY, 1, 0); });
    f.loop.Schedule(4000, [&] { f.loop.Post(f.main.Handle(), WM_NETCONFIG_NOTIFY, 2, 0); });
    f.loop.RunFor(20000);

    EXPECT_EQ(f.Timeline(TraceKind::ConfigText).back(), "3000 Searching Matrix IP . . .");
    EXPECT_EQ(f.Notes(), Lines{"3500 general search"});
    EXPECT_EQ(f.Timeline(TraceKind::ConfigClosed), Lines{"4000"});
}

TEST(MainWindow, ReconfigurationWithoutAnswerSaysSearchFailed) {
    MainFixture f;
    f.loop.Post(f.main.Handle(), WM_MAIN_REQUEST, kRequestOpenConfigDialog, 0);
    f.loop.Schedule(1000, [&] { f.loop.Post(f.main.Handle(), WM_NETCONFIG_NOTIFY, 1, 0); });
    f.loop.RunFor(20000);

    const Lines texts = f.Timeline(TraceKind::ConfigText);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ((Lines(texts.end() - 3, texts.end())),
              (Lines{"1000 Matrix configuration completed successfully!", "3000 Searching Matrix IP . . .",
                     "8500 Search Matrix IP failed!"}));
    EXPECT_EQ(f.Notes(), Lines{"3500 general search"});
    EXPECT_EQ(f.Timeline(TraceKind::ConfigClosed), Lines{"9000"});
}

TEST(MainWindow, MinimizeAndAboutComeThroughSystemCommands) {
    MainFixture f;
    f.main.Click(CMainDlg::kMinimizeId);
    EXPECT_EQ(f.host.minimizes, 0);  // posted
    f.loop.RunUntilIdle();
    EXPECT_EQ(f.host.minimizes, 1);

    bool aboutOpen = false, aboutSwallows = true;
    f.loop.Schedule(100, [&] {
        aboutOpen = f.main.About().InModal();
        aboutSwallows = f.main.About().DispatchKeyDown(kKeyReturn);
        f.main.About().Click(CAboutDlg::kOkId);
    });
    f.main.Deliver(WM_SYSTEM_COMMAND, kAboutCommand | 3, 0);  // low four bits do not matter
    EXPECT_TRUE(aboutOpen);
    EXPECT_FALSE(aboutSwallows);
    EXPECT_FALSE(f.main.About().InModal());
    EXPECT_EQ(f.main.About().ItemText(CAboutDlg::kTextId), "Selvane 1.0 版");

    for (int key : {kKeyReturn, kKeyEscape, kKeySpace}) {
        EXPECT_TRUE(f.main.DispatchKeyDown(key));
        EXPECT_TRUE(f.general.DispatchKeyDown(key));
    }
}

}  // namespace
}  // namespace mc::test
