#pragma once
// What the program hands its pages, without a view: the real event loop, the shared state,
// loopback sockets and serial ports. Benchmarks drive the pages through their controls.

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"

namespace mc::bench {

struct HeadlessApp {
    RealEventLoop loop;
    AppState state;
    PosixNetwork network{loop};
    PosixSerialPorts ports;
    DialogBoxes boxes{loop, state};
    AppContext ctx{loop, state, network, ports, boxes};
};

}  // namespace mc::bench
