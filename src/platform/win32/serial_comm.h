#pragma once
// The serial ports Windows knows of, as its registry lists them: the key SERIALCOMM under
// HKLM\HARDWARE\DEVICEMAP holds one value a port, whose data is the port's name ("COM3").
// Read without opening any port.

#include <set>

namespace mc {

inline constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The numbers n of the "COMn" listed there; empty when the key is missing.
std::set<int> ListedComPorts();

}  // namespace mc
