// Start-up and the end of the program.

#include <gtest/gtest.h>

#include "app/matrix_app.h"
#include "fake_page.h"
#include "shell_fixture.h"

namespace mc::test {
namespace {

// The window is not opened here, unlike in MainFixture: InitInstance does that, and the first test
// checks that it does not when sockets fail.
struct AppFixture : ShellFixture, FakePages {
    AppFixture() : FakePages(loop) {}
    CMainDlg main{ctx, general, edid, matrix, firmware};
    CMatrixApp app{ctx, main};
};

TEST(MatrixApp, WithoutSocketsEndsWithoutAWindow) {
    AppFixture f;
    f.network.socketsWork = false;
    EXPECT_FALSE(f.app.InitInstance());
    EXPECT_EQ(f.app.MainWindow(), nullptr);
    EXPECT_FALSE(f.main.IsCreated());
    EXPECT_FALSE(f.general.IsCreated());
    EXPECT_NE(f.app.Run(), 0);
}

TEST(MatrixApp, CloseEndsTheProgramWithEverySerialReaderStopped) {
    AppFixture f;
    ASSERT_TRUE(f.app.InitInstance());
    CMainDlg& main = *f.app.MainWindow();
    f.trace.Clear();
    // Run returns when the window closes, so the click is queued first, on the same virtual clock.
    f.loop.Schedule(100, [&] {
        EXPECT_TRUE(main.IsVisible());
        main.Click(CMainDlg::kCloseId);
    });
    EXPECT_EQ(f.app.Run(), 0);
    // EDID, Matrix and Firmware were never shown, yet they are told to stop as well.
    EXPECT_EQ(f.Timeline(TraceKind::Note),
              (std::vector<std::string>{"100 general stop", "100 edid stop", "100 matrix stop", "100 firmware stop"}));
    EXPECT_FALSE(main.IsVisible());
}

}  // namespace
}  // namespace mc::test
