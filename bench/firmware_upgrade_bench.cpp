// A firmware upgrade of a 200,000-byte file on the FW Upgrade page, from "Upgrade" to
// "Firmware upgrade Successfully", against matrix-sim as a separate process with no reply
// latency and an instant restart: over TCP on loopback against the protocol's floor (the
// waits the upgrade itself imposes), and over a pseudo-terminal paced at 19200 bit/s against
// that floor plus the wire time, at the frame of the settings the page set on the line (8N2:
// 11 bits a byte), of every byte the line carried outside those waits.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/merged_image.h"
#include "firmware/upgrade_timers.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "matrix/matrix_page.h"
#include "paced_line.h"
#include "platform/port_map.h"
#include "support/sim_process.h"
#include "support/real_links.h"

namespace mc::bench {
namespace {

constexpr std::size_t kFileSize = 200000;
constexpr int kWaitMs = 3000;
constexpr int kUpgradeLimitMs = 400000;
constexpr const char* kSucceeded = "Firmware upgrade Successfully";

// The main controller's image alone, two marker bytes short of the file size.
std::vector<std::uint8_t> FirmwareFile() {
    std::vector<std::uint8_t> image(kFileSize - 2);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return firmware::MergedImage({image, {}, {}, {}});
}

// What the simulator's log shows on the line from `offset` of the log on: the data blocks
// and the bytes of every frame and block, both ways.
struct LineTraffic {
    int blocks = 0;
    std::size_t bytes = 0;
};

LineTraffic LoggedTraffic(const std::string& log, std::size_t offset) {
    std::ifstream in(log);
    in.seekg(static_cast<std::streamoff>(offset));
    LineTraffic traffic;
    for (std::string line; std::getline(in, line);) {
        const bool block = line.find(" rx raw:") != std::string::npos;
        const bool frame = line.find(" rx frame") != std::string::npos || line.find(" tx frame") != std::string::npos;
        const std::size_t colon = line.find(':');
        if (!(block || frame) || colon == std::string::npos) continue;
        traffic.blocks += block ? 1 : 0;
        std::istringstream hex(line.substr(colon + 1));
        for (std::string token; hex >> token;) traffic.bytes += token.size() == 2 ? 1 : 0;
    }
    return traffic;
}

// The waits the upgrade of the main controller's part imposes, in ms: before the first
// prepare, before the first block and before every later block. The blocks are counted on the
// line, since the part's 64 KiB boundary skips some.
double ProtocolWaitsMs(int blocks) {
    return firmware::kPrepareDelayMs + firmware::kFirstBlockDelayMs + (blocks - 1) * firmware::kNextBlockDelayMs;
}

std::size_t FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::ate);
    return in ? static_cast<std::size_t>(in.tellg()) : 0;
}

// On the line as the page set it.
double WireMs(std::size_t bytes, const AppState& state) {
    return 1000.0 * PacedWireSeconds(bytes, state.serialParity, state.serialDataBits, state.serialStopBits);
}

// Upgrades on a page that has read the device: open the file, "Upgrade", the success line.
// Each run's wall time goes into `figure`, whose reference becomes the protocol's floor, with
// the wire time of the line's bytes when `paced`. False when an upgrade did not succeed.
bool TimeUpgrades(test::RealLinks& app, CFirmwarePage& page, const std::string& file,
                  const std::string& log, int runs, bool paced, Figure& figure) {
    for (int run = 0; run < runs; ++run) {
        page.SetItemText(firmware::kMessages, "");
        app.dialogs.AnswerWithFile(file);
        page.Click(firmware::kOpenButton);
        const std::size_t logStart = FileSize(log);
        const double clicked = NowSeconds();
        page.Click(firmware::kUpgradeButton);
        if (!app.loop.RunUntil(
                [&] { return page.ItemText(firmware::kMessages).find(kSucceeded) != std::string::npos; },
                kUpgradeLimitMs)) {
            std::printf("%s: the upgrade did not succeed: %s\n", figure.name.c_str(),
                        page.ItemText(firmware::kMessages).c_str());
            return false;
        }
        figure.runs.push_back(NowSeconds() - clicked);
        const LineTraffic traffic = LoggedTraffic(log, logStart);
        // Each block's command travels during the wait before its block, so only the other
        // bytes add wire time to the waits.
        const std::size_t outsideWaits = traffic.bytes - kFrameSize * static_cast<std::size_t>(traffic.blocks);
        figure.reference = (ProtocolWaitsMs(traffic.blocks) + (paced ? WireMs(outsideWaits, app.state) : 0)) / 1000;
    }
    return true;
}

int OverTcp(int runs, const std::string& file) {
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap folder;
    const std::string log = folder.Folder() + "/sim.log";
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip, "--reboot-frames", "0", "--log", log}, "",
                   folder.Folder() + "/sim.out")) {
        std::printf("firmware over TCP: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    test::RealLinks app;
    app.TcpLinkTo(ip);
    CFirmwarePage& page = app.program.firmware;
    if (!app.ShowOverTcp(kTabFirmware, kWaitMs)) {
        std::printf("firmware over TCP: no connection\n");
        return 1;
    }
    app.loop.RunUntil([] { return false; }, 300);  // the identity queries end

    Figure figure{"firmware upgrade over TCP", "s", {}, 0, "protocol floor"};
    if (!TimeUpgrades(app, page, file, log, runs, false, figure)) return 1;
    PrintFigure(figure);
    return 0;
}

int OverPacedSerial(int runs, const std::string& file) {
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap portMap;  // the simulator links COM1 here
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (n != 1) LinkPort(n, portMap.Folder() + "/none");
    const std::string log = portMap.Folder() + "/sim.log";
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--line-rate", std::to_string(static_cast<int>(kPacedLineRate)), "--reboot-frames", "0",
                    "--log", log}, "",
                   portMap.Folder() + "/sim.out")) {
        std::printf("firmware over serial: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    test::RealLinks app;
    Program& program = app.OpenMainWindow();
    CGeneralPage& general = program.general;
    CFirmwarePage& page = program.firmware;
    general.Click(general::kSerialConnect);
    if (app.state.comOpen != 1 ||
        !app.loop.RunUntil([&] { return general.IsChecked(general::kBeepCheck); }, kWaitMs)) {
        std::printf("firmware over serial: COM1 did not connect\n");
        return 1;
    }
    app.ShowTab(kTabFirmware);
    app.loop.RunUntil([] { return false; }, 1000);  // shown, the identity queries end

    Figure figure{"firmware upgrade over paced serial", "s", {}, 0, "floor plus wire time"};
    if (!TimeUpgrades(app, page, file, log, runs, true, figure)) return 1;
    PrintFigure(figure);
    program.main.Close();
    return 0;
}

int Run(const std::string& which, int runs) {
    test::ScopedPortMap folder;
    const std::string file = folder.Folder() + "/firmware.fw";
    const std::vector<std::uint8_t> bytes = FirmwareFile();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    if (which != "serial" && OverTcp(runs, file) != 0) return 1;
    if (which != "tcp" && OverPacedSerial(runs, file) != 0) return 1;
    return 0;
}

}  // namespace
}  // namespace mc::bench

// tcp, serial or both (the default), and the number of runs of each (3 by default).
int main(int argc, char** argv) {
    return mc::bench::Run(argc > 1 ? argv[1] : "both", argc > 2 ? std::atoi(argv[2]) : 3);
}
