// matrix-ctl's --port on each system: a COM number, or the system's own name of a device
// (a path on Linux, \\.\COMn on Windows, which reaches ports past COM19).
#include <gtest/gtest.h>

#include "ctl_args.h"
#include "platform/port_map.h"

namespace mc::ctl {
namespace {

TEST(CtlPortArgument, TakesAComNumberOrTheSystemsDeviceName) {
    ParsedArgs byNumber = ParseArgs({"--port", "COM3", "status"});
    ASSERT_EQ(byNumber.error, "");
    ASSERT_TRUE(byNumber.args.link);
    EXPECT_EQ(byNumber.args.link->comPort, 3);
    EXPECT_EQ(byNumber.args.link->devicePath, "");

    const std::string device = DefaultPortDevice(3);  // /dev/ttyS2, or \\.\COM3
    ParsedArgs byName = ParseArgs({"--port", device, "status"});
    ASSERT_EQ(byName.error, "");
    ASSERT_TRUE(byName.args.link);
    EXPECT_EQ(byName.args.link->devicePath, device);
}

TEST(CtlPortArgument, ANameOfNeitherKindIsRefusedWithTheSystemsNames) {
    const ParsedArgs parsed = ParseArgs({"--port", "COM20", "status"});
    EXPECT_EQ(parsed.error, "--port takes " + std::string(SerialLineNames()) + ", not COM20");
}

}  // namespace
}  // namespace mc::ctl
