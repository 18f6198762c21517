#pragma once
// The fonts, made ready on a thread of their own while the window is being built, where the
// system's font set-up is worth it: on POSIX the font configuration (its files and caches)
// while Qt connects to the display, then Qt's list of the installed fonts while the window
// makes its first controls, together about a quarter of the start; the window's first
// caption finds them ready, or waits on Qt's own lock for the rest. Windows keeps its fonts
// loaded for every program: nothing to do there (qt/posix, qt/win32).

#include <memory>

namespace mc {

class FontPreload {
public:
    FontPreload();  // before the application: it loads the font configuration
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // Once the application stands and before anything asks for a font: the thread goes on to
    // Qt's font list. Waits for the configuration if it is still loading.
    void ListFonts();
    // Before the application may end.
    void Finish();

private:
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace mc
