#include "platform/system_error.h"

#include <system_error>

namespace mc {

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

}  // namespace mc
