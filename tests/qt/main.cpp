// The Qt tests share one QApplication, on the platform the build names (MC_QT_TEST_PLATFORM:
// offscreen on Linux; on Windows the system's own, since Qt's offscreen platform needs
// FreeType there) unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", MC_QT_TEST_PLATFORM);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
