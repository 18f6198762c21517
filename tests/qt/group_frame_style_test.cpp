// The group box frame painted by GroupFrameStyle looks like the one the base style draws from
// its picture: the same line, inner line and shade in the same places, a corner pixel apart at
// most, with a title and without.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QApplication>
#include <QStyleFactory>
#include <algorithm>
#include <memory>

#include "qt/group_frame_style.h"

namespace mc {
namespace {

QImage Render(QStyle& style, const char* title) {
    QGroupBox group(title);
    group.setStyle(&style);
    group.resize(200, 90);
    QImage image(group.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    group.render(&image);
    return image;
}

int ChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TEST(GroupFrameStyle, PaintsTheFrameOfTheBaseStylesPicture) {
    GroupFrameStyle painted;  // its base is the application's style: fusion, or Windows' own
    const std::unique_ptr<QStyle> base(QStyleFactory::create(painted.baseStyle()->name()));
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(painted.baseStyle()->name(), QApplication::style()->name());
    constexpr int kFaint = 4;       // the inner line's rounding
    constexpr int kCornerOnly = 4 * 4;  // pixels beyond faint: four at each rounded corner
    for (const char* title : {"Serial Port", ""}) {
        SCOPED_TRACE(*title ? "titled" : "untitled");
        const QImage drawn = Render(*base, title), ours = Render(painted, title);
        int beyondFaint = 0, largest = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int d = ChannelDifference(drawn.pixel(x, y), ours.pixel(x, y));
                beyondFaint += d > kFaint;
                largest = std::max(largest, d);
            }
        EXPECT_LE(beyondFaint, kCornerOnly);
        EXPECT_LE(largest, 20);
    }
}

}  // namespace
}  // namespace mc
