/*
 * Carries out one change of page over the given list, ending with the TCP connection if there is
 * one.
 */
#include "app/page_show.h"

namespace mc {

bool ShowPageSteps(Page& shown, std::span<Page* const> pages, AppState& state) {
    for (Page* p : pages) p->PageChangeStarted();
    shown.PrepareShow();

    if (!state.TcpMode())
        for (Page* p : pages)
            if (p != &shown) p->StopSerial();

    if (!shown.IsCreated()) shown.Create(shown.PageTemplate());
    shown.Show();
    for (Page* p : pages)
        if (p != &shown) p->Hide();

    if (!state.TcpMode()) return true;
    // The page is already visible here: false reports only the missing connection.
    if (!state.tcpLinkUp) return false;
    shown.ConnectTcp();
    return true;
}

}  // namespace mc
