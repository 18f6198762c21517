/*
 * Construction starts fontconfig's initialisation on a thread; Wait joins it, and repeated calls
 * return at once.
 */
#include "qt/font_config_preload.h"

#include <fontconfig/fontconfig.h>

namespace mc {

FontConfigPreload::FontConfigPreload() : loading_([] { FcInit(); }) {}

void FontConfigPreload::Wait() {
    if (loading_.joinable()) loading_.join();
}

}  // namespace mc
