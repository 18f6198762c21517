#pragma once
// The program's pictures by number. The core only names them; the view draws its own image
// for each number.

#include <span>

namespace mc {

enum IconId : int {
    kIconProgram = 128,           // window and minimised icon
    kIconLink = 129,              // hidden maker link button
    kIconOpenFile = 172,          // "Open" buttons
    kIconCloseNormal = 173,
    kIconCloseHot = 174,          // pointer over or pressed
    kIconTitle = 176,             // top left of the title bar
    kIconMinimizeNormal = 178,
    kIconMinimizeHot = 179,
    kIconDisconnected = 180,
    kIconConnected = 181,
    kIconArrowNext = 183,         // right-pointing triangle
    kIconArrowPrevious = 184,     // left-pointing triangle
};

struct IconInfo {
    int id;
    const char* name;  // short stable name, e.g. "close-hot"
};

std::span<const IconInfo> IconTable();
// The name of icon `id`, or nullptr when the program has no such icon.
const char* IconName(int id);

}  // namespace mc
