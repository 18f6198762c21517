#include "qt/font_preload.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace mc {

FontPreload::FontPreload() : thread_([this] { Run(); }) {}

void FontPreload::Run() {
    FcInit();
    std::unique_lock lock(mutex_);
    configured_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return next_ != Next::Wait; });
    if (next_ != Next::ListFonts) return;
    lock.unlock();
    // Qt lists the fonts once, under a lock of its own that its font loading takes too.
    QFontDatabase::families();
}

void FontPreload::ListFonts() {
    {
        // fontconfig does not wait for a load under way on another thread: a font asked for
        // meanwhile would load the configuration a second time.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return configured_; });
        if (next_ == Next::Wait) next_ = Next::ListFonts;
    }
    changed_.notify_all();
}

void FontPreload::Finish() {
    {
        const std::lock_guard lock(mutex_);
        if (next_ == Next::Wait) next_ = Next::End;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

}  // namespace mc
