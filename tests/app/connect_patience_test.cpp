// A link check of the EDID, Matrix and FW Upgrade pages that finds its connect still under
// way waits for it, but no longer than the page's patience: a switcher that never answers
// gets its notice then, not after the system's connect timeout.

#include <gtest/gtest.h>

#include "app/notices.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "matrix/matrix_page.h"
#include "support/device_page_harness.h"

namespace mc::test {
namespace {

constexpr std::int64_t kPatienceMs = 3000;

template <class Harness>
class ConnectPatienceTest : public ::testing::Test, public Harness {};

using Pages = ::testing::Types<DevicePageHarness<CEdidPage, WM_SOCKET_EDID>,
                               DevicePageHarness<CMatrixPage, WM_SOCKET_MATRIX>,
                               DevicePageHarness<CFirmwarePage, WM_SOCKET_FIRMWARE>>;
TYPED_TEST_SUITE(ConnectPatienceTest, Pages);

TYPED_TEST(ConnectPatienceTest, AConnectThatNeverCompletesFailsWhenThePatienceRunsOut) {
    this->device.Faults().tcpConnectDelayMs = 3'600'000;  // an hour: never, for the page
    const std::int64_t shownAt = this->loop.NowMs();
    this->ShowOnTcp();
    this->loop.RunFor(kPatienceMs);

    EXPECT_EQ(this->Notices(), std::vector<std::string>{kConnectFailed});
    EXPECT_EQ(this->Times(TraceKind::NoticeOpened), std::vector<std::int64_t>{shownAt + kPatienceMs});
    EXPECT_EQ(this->state.tcpConnected, 0);
}

}  // namespace
}  // namespace mc::test
