// The EDID, Matrix and FW Upgrade pages as the main window sees them: the flags a page
// change sets, and the busy flags that hold the page in front.

#include <gtest/gtest.h>

#include "app/main_dlg.h"
#include "edid/edid_page.h"
#include "fake_page.h"
#include "firmware/firmware_page.h"
#include "matrix/matrix_page.h"
#include "shell_fixture.h"

namespace mc::test {
namespace {

struct PagesFixture : ShellFixture {
    FakePage general{loop, "general", 145};
    CEdidPage edid{ctx};
    CMatrixPage matrix{ctx};
    CFirmwarePage firmware{ctx};
    CMainDlg main{ctx, general, edid, matrix, firmware};

    PagesFixture() { main.Open(); }
    void ClickTab(TabIndex tab) { main.MouseDown(CMainDlg::kTabLabelIds[tab]); }
};

TEST(PlaceholderPages, PageChangeSetsTheirFlags) {
    PagesFixture f;
    f.matrix.tcpRxEnabled = true;
    f.firmware.upgradeRequested = 1;
    f.firmware.queryReady = 1;

    f.ClickTab(kTabEdid);
    EXPECT_TRUE(f.edid.replySuppressed);
    EXPECT_FALSE(f.matrix.tcpRxEnabled);  // cleared whichever page is shown
    EXPECT_EQ(f.firmware.deviceInfoMode, 1);
    EXPECT_EQ(f.firmware.upgradeRequested, 1);  // only when the FW Upgrade page is shown

    f.ClickTab(kTabFirmware);
    EXPECT_EQ(f.firmware.upgradeRequested, 0);
    EXPECT_EQ(f.firmware.queryReady, 0);
    EXPECT_TRUE(f.firmware.IsCreated() && f.firmware.IsVisible());
    EXPECT_EQ(f.firmware.Template().resourceId, 143);
}

TEST(PlaceholderPages, MatrixBusyOrUpgradeRunningKeepsThePageInFront) {
    PagesFixture f;
    f.ClickTab(kTabMatrix);
    f.matrix.matrixBusy = 1;
    f.ClickTab(kTabGeneral);
    EXPECT_EQ(f.state.activePage, 3);
    f.matrix.matrixBusy = 0;
    f.firmware.upgradeRunning = 1;
    f.ClickTab(kTabGeneral);
    EXPECT_EQ(f.state.activePage, 3);
    f.firmware.upgradeRunning = 0;
    f.ClickTab(kTabGeneral);
    EXPECT_EQ(f.state.activePage, 1);
}

}  // namespace
}  // namespace mc::test
