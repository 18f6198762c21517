#pragma once
// How a page tells the main window that a long operation starts (1) or has ended (0).

#include "app/app_context.h"

namespace mc {

// Posts WM_PAGE_BUSY `value` to the main window and records it in the loop's trace.
void PostPageBusy(const AppContext& ctx, WPARAM value);

}  // namespace mc
