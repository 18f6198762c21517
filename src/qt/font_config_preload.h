#pragma once
// The font configuration (its files and caches, a fifth of the start) loaded on a thread of
// its own while Qt connects to the display: Qt's first font then finds it loaded.

#include <thread>

namespace mc {

class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload() { Wait(); }
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Before anything asks for a font: fontconfig does not wait for a load under way on another
    // thread, it would load the configuration a second time.
    void Wait();

private:
    std::thread loading_;
};

}  // namespace mc
