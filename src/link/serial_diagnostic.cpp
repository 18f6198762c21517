#include "link/serial_diagnostic.h"

#include <cstdio>

#include "platform/system_error.h"

namespace mc {

void DiagnoseSerial(const char* step, int error, int portNumber) {
    std::fprintf(stderr, "WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", step,
                 SystemErrorText(error).c_str(), portNumber);
}

}  // namespace mc
