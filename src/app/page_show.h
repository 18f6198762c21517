#pragma once
// Showing a page when its tab is chosen, in the order the pages rely on. The main window runs
// it on its four pages; a harness that shows one page alone runs it on that page.

#include <span>

#include "app/page.h"
#include "link/app_state.h"

namespace mc {

// A page shown takes up its link this long after the change (ResumeLink).
inline constexpr int kResumeDelayMs = 150;

// Every page told the change has started, the shown page prepared, on serial the other pages'
// readers stopped, the shown page created if need be and shown and the others hidden; in TCP
// mode the shown page connects. False in TCP mode without the link up: the page is shown but
// does not connect.
bool ShowPageSteps(Page& shown, std::span<Page* const> pages, AppState& state);

// The same for a page shown alone.
inline bool ShowPageSteps(Page& page, AppState& state) {
    Page* const pages[] = {&page};
    return ShowPageSteps(page, pages, state);
}

}  // namespace mc
