// The reference of the GUI figures: the least Qt program with a line of text in a window,
// which pays for Qt, the display connection and the fonts and for nothing of matrix-control.
// Like matrix-control it prints the monotonic clock at its first paint.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <ctime>

class TrivialWindow : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!painted_) {
            painted_ = true;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first paint at %lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        }
        QLabel::paintEvent(event);
    }

private:
    bool painted_ = false;
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TrivialWindow window("HDMI Matrix");
    window.show();
    return application.exec();
}
