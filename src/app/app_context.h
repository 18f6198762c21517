#pragma once
// What every window of the program is handed at construction: the loop, the shared state,
// the ways to the device and the shared dialog boxes. No globals: tests build one of these
// with a VirtualEventLoop and simulated links.

#include "platform/event_loop.h"
#include "platform/serial.h"
#include "platform/socket.h"

namespace mc {

struct AppState;
class DialogBoxes;

struct AppContext {
    EventLoop& loop;
    AppState& state;
    Network& network;
    SerialPorts& serialPorts;
    DialogBoxes& boxes;
    WindowId mainWindow = 0;  // set once the main window exists
};

}  // namespace mc
