#pragma once
// What every window of the program is handed at construction: the loop, the shared state,
// the ways to the device, the shared dialog boxes and the desktop's file chooser and message
// box. No globals: tests build one of these with a VirtualEventLoop and simulated links.

#include "platform/event_loop.h"
#include "platform/serial.h"
#include "platform/socket.h"

namespace mc {

struct AppState;
class DialogBoxes;
class SystemDialogs;

struct AppContext {
    EventLoop& loop;
    AppState& state;
    Network& network;
    SerialPorts& serialPorts;
    DialogBoxes& boxes;
    WindowId mainWindow = 0;  // set once the main window exists
    // Set by the program and by the tests of pages that choose files; left null elsewhere.
    SystemDialogs* systemDialogs = nullptr;
};

}  // namespace mc
