/*
 * Formats one failed serial step as a stderr warning, with the error number turned into text by
 * std::generic_category.
 */
#include "link/serial_diagnostic.h"

#include <cstdio>
#include <system_error>

namespace mc {

void DiagnoseSerial(const char* step, int error, int portNumber) {
    std::fprintf(stderr, "WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", step,
                 std::generic_category().message(error).c_str(), portNumber);
}

}  // namespace mc
