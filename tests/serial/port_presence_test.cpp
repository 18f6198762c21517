// Which COM ports the real serial ports report present, told from the file system: the port
// map's links are followed to a character device, and a built-in ttyS port needs a UART.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "link/system_serial_ports.h"
#include "platform/port_map.h"
#include "pty_peer.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

constexpr int kPort = 2;

TEST(PortPresence, AMappedPortIsPresentOnlyWhenItsLinkEndsAtACharacterDevice) {
    test::ScopedPortMap map;
    test::PtyPeer pty(kPort);
    ASSERT_TRUE(pty.Ready());
    std::ofstream(map.Folder() + "/plain-file") << "not a device";
    const SystemSerialPorts ports(map.Folder() + "/no-sysfs");

    const struct {
        const char* name;
        std::string target;
        bool present;
    } cases[] = {
        {"pseudo-terminal", pty.PortPath(), true},
        {"regular file", map.Folder() + "/plain-file", false},
        {"dangling link", map.Folder() + "/gone", false},
        {"directory", "/dev", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LinkPort(kPort, c.target));
        EXPECT_EQ(ports.PortPresent(kPort), c.present);
    }
}

bool IsCharacterDevice(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// The kernel's type of ttyS0 comes from a fake sysfs; the device itself is the machine's
// /dev/ttyS0, reached through the port map (once directly, once by a link of another name).
TEST(PortPresence, ABuiltInSerialPortIsPresentOnlyWithAUartBehindIt) {
    if (!IsCharacterDevice("/dev/ttyS0")) GTEST_SKIP() << "no /dev/ttyS0 on this machine";
    test::ScopedPortMap map;
    const fs::path sysRoot = fs::path(map.Folder()) / "sys";
    const fs::path typeFile = sysRoot / "class/tty/ttyS0/type";
    fs::create_directories(typeFile.parent_path());
    const std::string alias = map.Folder() + "/ttyUSB9";
    fs::create_symlink("/dev/ttyS0", alias);
    const SystemSerialPorts ports(sysRoot.string());

    const struct {
        const char* name;
        std::string target;
        std::optional<std::string> type;
        bool present;
    } cases[] = {
        {"no UART", "/dev/ttyS0", "0\n", false},
        {"16550A", "/dev/ttyS0", "4\n", true},
        {"no UART, through a link named otherwise", alias, "0\n", false},
        {"no type file", "/dev/ttyS0", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(typeFile);
        if (c.type) std::ofstream(typeFile) << *c.type;
        ASSERT_TRUE(LinkPort(kPort, c.target));
        EXPECT_EQ(ports.PortPresent(kPort), c.present);
    }
}

}  // namespace
}  // namespace mc
