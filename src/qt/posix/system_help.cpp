#include "qt/system_help.h"

namespace mc {

SystemHelp ThisSystemHelp() {
    return {"resolved by the port map",
            {{"MATRIX_PORT_MAP", "the port map: a folder of symbolic links COM1 ... COM19 to devices; "
                                 "else $XDG_CONFIG_HOME/matrix-control/ports, else "
                                 "~/.config/matrix-control/ports"},
             {"QT_QPA_PLATFORM", "Qt's platform (xcb, wayland, offscreen); the program takes no Qt "
                                 "options on its command line"}},
            "a wrong command line, or no display"};
}

}  // namespace mc
