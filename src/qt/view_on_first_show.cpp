/*
 * Stands in as the window's observer until the first show, then calls the build function once that
 * show arrives.
 */
#include "qt/view_on_first_show.h"

namespace mc {

ViewOnFirstShow::ViewOnFirstShow(Window& window, Build build) : window_(window), build_(std::move(build)) {
    if (window_.IsCreated() && window_.IsVisible()) BuildView();
    else window_.SetObserver(this);
}

ViewOnFirstShow::~ViewOnFirstShow() {
    if (window_.Observer() == this) window_.SetObserver(nullptr);
}

void ViewOnFirstShow::WindowShown(Window&, bool visible) {
    if (visible && !view_) BuildView();
}

void ViewOnFirstShow::BuildView() {
    // The new view takes over as the window's observer.
    view_ = build_(window_);
    // The show that set off the build went to this object, so the new view is told the visibility
    // directly.
    if (view_) view_->WindowShown(window_, window_.IsVisible());
}

}  // namespace mc
