// The end-to-end tests run the window users get: the font thread started before the
// application, the application dressed as main() dresses it, on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "program_under_test.h"

namespace mc::test {

namespace {
FontPreload* processFonts = nullptr;
}

FontPreload& ProcessFonts() { return *processFonts; }

}  // namespace mc::test

// Under the leak checker: fontconfig keeps state of the font thread's FcInit that it never
// frees, as in the program itself; its allocations are not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    mc::FontPreload fonts;
    mc::test::processFonts = &fonts;
    QApplication app(argc, argv);
    mc::DressApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
