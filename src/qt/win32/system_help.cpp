#include "qt/system_help.h"

namespace mc {

// Windows names the serial ports itself, and the window always has the desktop.
SystemHelp ThisSystemHelp() { return {"the system's own serial ports", {}, "a wrong command line"}; }

}  // namespace mc
