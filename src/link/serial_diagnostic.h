#pragma once
// Serial trouble the operator never sees: one warning on stderr for whoever runs the program
// from a terminal, naming the step that failed, why, and the port.

namespace mc {

void DiagnoseSerial(const char* step, int error, int portNumber);

}  // namespace mc
