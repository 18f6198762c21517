#include "qt/font_preload.h"

#include <QFontDatabase>
#include <QStringList>
#include <condition_variable>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <thread>

namespace mc {

struct FontPreload::System {
    enum class Next { Wait, ListFonts, End };

    std::mutex mutex;
    std::condition_variable changed;
    bool configured = false;
    Next next = Next::Wait;
    std::thread thread;

    void Run() {
        FcInit();
        std::unique_lock lock(mutex);
        configured = true;
        changed.notify_all();
        changed.wait(lock, [this] { return next != Next::Wait; });
        if (next != Next::ListFonts) return;
        lock.unlock();
        // Qt lists the fonts once, under a lock of its own that its font loading takes too.
        QFontDatabase::families();
    }
};

FontPreload::FontPreload() : system_(std::make_unique<System>()) {
    system_->thread = std::thread([system = system_.get()] { system->Run(); });
}

FontPreload::~FontPreload() { Finish(); }

void FontPreload::ListFonts() {
    {
        // fontconfig does not wait for a load under way on another thread: a font asked for
        // meanwhile would load the configuration a second time.
        std::unique_lock lock(system_->mutex);
        system_->changed.wait(lock, [this] { return system_->configured; });
        if (system_->next == System::Next::Wait) system_->next = System::Next::ListFonts;
    }
    system_->changed.notify_all();
}

void FontPreload::Finish() {
    {
        const std::lock_guard lock(system_->mutex);
        if (system_->next == System::Next::Wait) system_->next = System::Next::End;
    }
    system_->changed.notify_all();
    if (system_->thread.joinable()) system_->thread.join();
}

}  // namespace mc
