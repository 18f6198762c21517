// The real port watch on a temporary port map: each name that decides whether a port is
// there, in the map or on the way from a link to its device, is heard of as it comes or goes,
// also in a folder that did not exist when the watch began.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "link/system_serial_ports.h"
#include "platform/port_map.h"
#include "platform/real_event_loop.h"
#include "pty_peer.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

constexpr int kPtyPort = 6;
constexpr int kLaterPort = 7;
constexpr int kHearLimitMs = 5000;  // a bound on a stuck watch, not a speed

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/mc-devices-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(PortWatch, HearsEveryNameOnTheWayFromTheMapToTheDevice) {
    test::ScopedPortMap map;
    ASSERT_TRUE(map.LeadOtherPortsNowhere(0));
    const TempFolder devices;
    const fs::path later = devices.Path() / "later";
    SystemSerialPorts ports(map.Folder() + "/no-sysfs");
    RealEventLoop loop;
    int heard = 0;
    const std::unique_ptr<PortWatch> watch = ports.WatchPorts(loop, [&] { ++heard; });
    if (!watch) GTEST_SKIP() << "no file notifications here";
    test::PtyPeer pty(kPtyPort);  // links COM6 in the map
    ASSERT_TRUE(pty.Ready());
    ASSERT_TRUE(loop.RunUntil([&] { return heard > 0; }, kHearLimitMs)) << "the map's new link";

    const struct {
        const char* name;
        std::function<void()> change;
        bool laterPresent;
    } steps[] = {
        {"a map link into a folder not made yet", [&] { LinkPort(kLaterPort, (later / "tty").string()); }, false},
        {"the folder is made", [&] { fs::create_directory(later); }, false},
        {"the device's link appears in it", [&] { fs::create_symlink(pty.PortPath(), later / "tty"); }, true},
        {"the device's link goes", [&] { fs::remove(later / "tty"); }, false},
        {"the map's entry goes", [&] { fs::remove(fs::path(map.Folder()) / "COM6"); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = heard;
        step.change();
        EXPECT_TRUE(loop.RunUntil([&] { return heard > before; }, kHearLimitMs));
        EXPECT_TRUE(watch->Active());
        EXPECT_EQ(ports.PortPresent(kLaterPort), step.laterPresent);
    }
}

}  // namespace
}  // namespace mc
