/*
 * Keeps one constant table of icon numbers and names, handed out whole as a span or searched by
 * number for a single name.
 */
#include "app/icons.h"

#include <array>

namespace mc {

namespace {

constexpr std::array<IconInfo, 12> kIcons{{
    {kIconProgram, "program"},
    {kIconLink, "link"},
    {kIconOpenFile, "open-file"},
    {kIconCloseNormal, "close"},
    {kIconCloseHot, "close-hot"},
    {kIconTitle, "title"},
    {kIconMinimizeNormal, "minimize"},
    {kIconMinimizeHot, "minimize-hot"},
    {kIconDisconnected, "disconnected"},
    {kIconConnected, "connected"},
    {kIconArrowNext, "arrow-next"},
    {kIconArrowPrevious, "arrow-previous"},
}};

}  // namespace

std::span<const IconInfo> IconTable() { return kIcons; }

const char* IconName(int id) {
    for (const IconInfo& icon : kIcons)
        if (icon.id == id) return icon.name;
    // Reached for numbers in the gaps too, such as 175, so callers must handle null.
    return nullptr;
}

}  // namespace mc
