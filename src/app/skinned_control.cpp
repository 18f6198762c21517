#include "app/skinned_control.h"

#include <map>
#include <utility>

namespace mc {

namespace {

// Which control has taken over which (window, id), per user-interface thread: a server
// runs one program on each.
std::map<std::pair<const Window*, int>, SkinnedControl*>& Registry() {
    thread_local std::map<std::pair<const Window*, int>, SkinnedControl*> registry;
    return registry;
}

}  // namespace

SkinnedControl::~SkinnedControl() { Detach(); }

void SkinnedControl::SubclassDlgItem(int controlId, Window& owner) {
    Detach();
    owner_ = &owner;
    controlId_ = controlId;
    Registry()[{owner_, controlId_}] = this;
}

void SkinnedControl::Detach() {
    if (owner_ == nullptr) return;
    auto it = Registry().find({owner_, controlId_});
    if (it != Registry().end() && it->second == this) Registry().erase(it);
    owner_ = nullptr;
    controlId_ = 0;
}

SkinnedControl* SkinnedControl::FindAny(const Window& owner, int controlId) {
    auto it = Registry().find({&owner, controlId});
    return it == Registry().end() ? nullptr : it->second;
}

void SkinnedControl::Repaint() {
    ++repaints_;
    if (repaint_) repaint_();
}

}  // namespace mc
