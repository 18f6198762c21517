#include "platform/system_error.h"

#include <cerrno>
#include <system_error>

namespace mc {

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

const int kErrorNoBufferSpace = ENOBUFS;
const int kErrorConnectionRefused = ECONNREFUSED;
const int kErrorAlreadyConnected = EISCONN;
const int kErrorInvalidArgument = EINVAL;

}  // namespace mc
