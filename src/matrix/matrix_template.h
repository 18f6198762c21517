#pragma once
// Dialog template 144: the Matrix page's controls, captions and layout.

#include "platform/controls.h"

namespace mc::matrix {

const DialogTemplate& MatrixPageTemplate();

}  // namespace mc::matrix
