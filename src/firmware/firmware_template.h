#pragma once
// The FW Upgrade page's dialog template (resource 143).

#include "platform/controls.h"

namespace mc::firmware {

const DialogTemplate& FirmwarePageTemplate();

}  // namespace mc::firmware
