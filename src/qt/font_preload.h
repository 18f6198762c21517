#pragma once
// The fonts, made ready on a thread of their own while the window is being built: the font
// configuration (its files and caches) while Qt connects to the display, then Qt's list of the
// installed fonts while the window makes its first controls. Together about a quarter of the
// start; the window's first caption finds them ready, or waits on Qt's own lock for the rest.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace mc {

class FontPreload {
public:
    FontPreload();  // before the application: it loads the font configuration
    ~FontPreload() { Finish(); }
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // Once the application stands and before anything asks for a font: the thread goes on to
    // Qt's font list. Waits for the configuration if it is still loading.
    void ListFonts();
    // Before the application may end.
    void Finish();

private:
    enum class Next { Wait, ListFonts, End };
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool configured_ = false;
    Next next_ = Next::Wait;
    std::thread thread_;
};

}  // namespace mc
