#include "qt/icon_captions.h"

#include "app/icons.h"

namespace mc {
namespace {

struct IconWords {
    int icon;
    const char* words;
};

// The title buttons and the "Open" buttons carry their own tooltips; these stand where
// nothing else gives words.
constexpr IconWords kIconWords[] = {
    {kIconTitle, "System menu"},         {kIconConnected, "Connected"},
    {kIconDisconnected, "Disconnected"}, {kIconArrowNext, "Next"},
    {kIconArrowPrevious, "Previous"},
};

}  // namespace

QString IconCaption(int icon) {
    for (const IconWords& entry : kIconWords)
        if (entry.icon == icon) return QString::fromUtf8(entry.words);
    return {};
}

}  // namespace mc
