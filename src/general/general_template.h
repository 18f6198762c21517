#pragma once
// Dialog template 145: the General page's controls, captions and layout.

#include "platform/controls.h"

namespace mc::general {

const DialogTemplate& GeneralPageTemplate();

}  // namespace mc::general
