#include "qt/display_check.h"

namespace mc {

std::string MissingDisplay() { return {}; }

}  // namespace mc
