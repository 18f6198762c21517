#pragma once
// Two switchers for the server: matrix-sim on TCP ("hall", on an address of this test
// process's own) and matrix-sim on a pseudo-terminal linked as COM5 ("stage", its own TCP
// port free for a test to reach the device past the server), each logging what it does;
// matrix-server on 127.0.0.1 with both in its configuration.

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

#include "support/loopback_peer.h"
#include "../serial/pty_peer.h"
#include "support/file_text.h"
#include "support/server_process.h"
#include "support/sim_process.h"

namespace mc::test {

inline constexpr int kStageCom = 5;

class TwoSwitchers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(portMap.LeadOtherPortsNowhere(kStageCom));
        ASSERT_TRUE(StartHall()) << hall.Output();
        ASSERT_TRUE(stage.Start(
            {"--tcp", "127.0.0.1:0", "--udp-bind", stageIp, "--com", std::to_string(kStageCom),
             "--line-rate", "0", "--log", dir.Path() + "/stage.log"},
            portMap.Folder()))
            << stage.Output();
        ASSERT_TRUE(StartServer()) << server.Output();
    }

    bool StartHall(const std::vector<std::string>& faults = {}) {
        std::vector<std::string> args{"--tcp", hallIp + ":8000", "--udp-bind",
                                      hallIp,  "--log",          dir.Path() + "/hall.log"};
        args.insert(args.end(), faults.begin(), faults.end());
        return hall.Start(args, portMap.Folder());
    }

    // `more`: further keys of the configuration, `"http": {...}`.
    bool StartServer(double readbackSeconds = 0, const std::string& more = "") {
        const std::string config =
            R"({"switchers": [{"name": "hall", "tcp": ")" + hallIp +
            R"(:8000"}, {"name": "stage", "port": "COM5"}], "readback_seconds": )" +
            QByteArray::number(readbackSeconds).toStdString() + (more.empty() ? "" : ", " + more) + "}";
        return server.Start(dir.Path(), config, portMap.Folder());
    }

    std::string PresetFile() const { return dir.Path() + "/config/matrix-server/presets.json"; }

    TempDir dir;
    ScopedPortMap portMap;
    const std::string hallIp = OwnLoopbackAddress();
    const std::string stageIp = "127.78." + hallIp.substr(7);
    SimProcess hall;
    SimProcess stage;
    ServerProcess server;
};

}  // namespace mc::test
