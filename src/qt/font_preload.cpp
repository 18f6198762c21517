#include "qt/font_preload.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace mc {

FontPreload::FontPreload() : thread_([this] { Run(); }) {}

FontPreload::~FontPreload() { Finish(); }

void FontPreload::Run() {
    // fontconfig does not wait for a load under way on another thread: it would load the
    // configuration a second time. Qt asks for it only at its first font, after the
    // application stands.
    FcInit();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return next_ != Next::Wait; });
    if (next_ != Next::ListFonts) return;
    lock.unlock();
    // Qt lists the fonts once, under a lock of its own that its font loading takes too.
    QFontDatabase::families();
}

void FontPreload::ListFonts() {
    {
        const std::lock_guard lock(mutex_);
        if (next_ == Next::Wait) next_ = Next::ListFonts;
    }
    changed_.notify_one();
}

void FontPreload::Finish() {
    {
        const std::lock_guard lock(mutex_);
        if (next_ == Next::Wait) next_ = Next::End;
    }
    changed_.notify_one();
    if (thread_.joinable()) thread_.join();
}

}  // namespace mc
