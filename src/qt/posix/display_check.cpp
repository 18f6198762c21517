#include "qt/display_check.h"

#include <cstdlib>

namespace mc {

std::string MissingDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return {};
    }
    return "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
           "to run it without one, start it under Xvfb: xvfb-run -a matrix-control";
}

}  // namespace mc
