#pragma once
// Dialog template 149: the EDID page's controls, captions and layout.

#include "platform/controls.h"

namespace mc::edid {

const DialogTemplate& EdidPageTemplate();

}  // namespace mc::edid
