#pragma once
// Which control of a template names a text box, list or progress bar, which shows no
// caption of its own: the static text placed just before it on the same row to its left,
// else the smallest group box around it.

#include "platform/controls.h"

namespace mc {

// The id of the static text or group box that names control `controlId`; 0 when none does
// or when the control is of another kind.
int NamingControl(const DialogTemplate& dialog, int controlId);

}  // namespace mc
