#pragma once
// The driver over a simulated serial line to the simulated switcher on COM3, on the virtual
// clock with its trace; matrix-ctl's command rows run on it as a session runs them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "driver/driver.h"
#include "sim/matrix_device.h"
#include "sim/sim_network.h"
#include "sim/sim_serial.h"
#include "testing/trace.h"
#include "testing/virtual_event_loop.h"

namespace mc::test {

constexpr int kDevicePort = 3;

class DriverFixture : public ::testing::Test {
public:
    DriverFixture() {
        loop.SetTrace(&trace);
        ports.Attach(kDevicePort, device);
        link.kind = driver::LinkChoice::Kind::Serial;
        link.comPort = kDevicePort;
    }

    // One command of the session: its words after the command's own ({"route", "2", "C"}).
    driver::Outcome Run(const std::vector<std::string>& words, std::map<std::string, std::string> options = {}) {
        const ctl::CommandRow* row = ctl::FindCommand(words);
        EXPECT_NE(row, nullptr);
        ctl::CtlArgs args;
        args.words.assign(words.begin() + static_cast<std::ptrdiff_t>(row->words.size()), words.end());
        args.options = std::move(options);
        ctl::CtlReport report;
        pages.BeginCommand(0);
        if (pages.EnsureLink(link)) row->run(pages, args, report);
        return pages.Result();
    }

    // How long each notice with `text` stayed open, in the order they opened.
    std::vector<std::int64_t> NoticeTimes(const std::string& text) const {
        std::vector<std::int64_t> times;
        const std::vector<TraceEvent> opened = trace.Of(TraceKind::NoticeOpened);
        const std::vector<TraceEvent> closed = trace.Of(TraceKind::NoticeClosed);
        for (std::size_t i = 0; i < opened.size() && i < closed.size(); ++i)
            if (opened[i].text == text) times.push_back(closed[i].timeMs - opened[i].timeMs);
        return times;
    }

    VirtualEventLoop loop;
    Trace trace{loop};
    sim::MatrixDevice device;
    sim::SimNetwork network{loop};
    sim::SimSerialPorts ports{loop};
    driver::Driver pages{loop, network, ports, driver::NoticeWait::AsInWindow};
    driver::LinkChoice link;
};

}  // namespace mc::test
