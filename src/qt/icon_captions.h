#pragma once
// The words for a picture shown alone: the tooltip of a control that has no text, and its
// name to screen readers.

#include <QString>

namespace mc {

// Empty for an icon that never stands alone without words of its own.
QString IconCaption(int icon);

}  // namespace mc
