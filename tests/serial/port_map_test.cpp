/*
 * Checks how a COM number becomes a device path: a link named COMn in the map folder wins, and a
 * fixed table answers for numbers without one. The folder itself is worked out from environment
 * variables. These belong to the whole process, so the tests change them through scoped objects
 * that undo the change at the end.
 */
#include "platform/port_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "pty_peer.h"

namespace mc {
namespace {

// Restores one environment variable when it goes.
class ScopedEnv {
public:
    // A null value unsets the variable, while "" leaves it set but empty; the folder test needs
    // both. The old value is copied first, because setenv may invalidate the pointer from getenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive this object; string
    // literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PortMap, NumbersWithoutAnEntryUseTheFixedTable) {
    test::ScopedPortMap map;
    // The rows are the edges of each range: 1 to 4 give ttyS(n-1), 5 to 12 give ttyUSB(n-5), so 12
    // is ttyUSB7, and 13 to 19 give ttyACM(n-13). Numbers outside 1 to 19 give an empty path.
    const struct {
        int port;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"},     {4, "/dev/ttyS3"},     {5, "/dev/ttyUSB0"}, {12, "/dev/ttyUSB7"},
        {13, "/dev/ttyACM0"},  {19, "/dev/ttyACM6"},  {0, ""},             {20, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PortDevicePath(c.port), c.device) << "COM" << c.port;
}

TEST(PortMap, AnEntryWinsEvenWhenItLeadsNowhere) {
    test::ScopedPortMap map;
    std::string error;
    ASSERT_TRUE(LinkPort(5, "/dev/null", &error)) << error;
    ASSERT_TRUE(LinkPort(6, map.Folder() + "/no-such-device", &error)) << error;
    // The answer is the entry's own path, not the target it leads to.
    EXPECT_EQ(PortDevicePath(5), map.Folder() + "/COM5");
    EXPECT_EQ(PortDevicePath(6), map.Folder() + "/COM6");
    EXPECT_EQ(PortDevicePath(7), "/dev/ttyUSB2");
    {
        // Ends with the block, putting the folder without the slash back for the steps below.
        const ScopedEnv slashed("MATRIX_PORT_MAP", (map.Folder() + "/").c_str());
        EXPECT_EQ(PortDevicePath(5), map.Folder() + "/COM5");  // one slash between folder and entry
    }

    ASSERT_TRUE(LinkPort(5, "/dev/zero", &error)) << error;  // replaces the entry
    // read_symlink returns the link's stored target without following it.
    EXPECT_EQ(std::filesystem::read_symlink(map.Folder() + "/COM5"), "/dev/zero");
    EXPECT_FALSE(LinkPort(20, "/dev/null", &error));
    EXPECT_FALSE(error.empty());
}


TEST(PortMap, FolderComesFromOverrideThenConfigHomeThenHome) {
    const struct {
        const char* overridden;
        const char* configHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/tmp/map", "/cfg", "/home/op", "/tmp/map"},
        {nullptr, "/cfg", "/home/op", "/cfg/matrix-control/ports"},
        {"", "", "/home/op", "/home/op/.config/matrix-control/ports"},
        {nullptr, nullptr, "/home/op", "/home/op/.config/matrix-control/ports"},
    };
    for (const auto& c : cases) {
        // All three are set or unset in every case, so nothing from the machine's own environment
        // can decide the result.
        ScopedEnv a("MATRIX_PORT_MAP", c.overridden), b("XDG_CONFIG_HOME", c.configHome), d("HOME", c.home);
        EXPECT_EQ(PortMapDirectory(), c.folder);
    }
}

}  // namespace
}  // namespace mc
