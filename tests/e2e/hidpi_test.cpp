// At a device pixel ratio of 2 the face is drawn at the screen's own pixels,
// not drawn at 1x and enlarged: its edges stay as sharp as the screen allows.

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <optional>
#include <string>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

std::filesystem::path Shot(const std::string& name) {
    return std::filesystem::path(VELTRA_SHOTS) / name;
}

// The face with every element lit, as the program shows it at `scale`
// (none: the desktop's own 1x), once two shots in a row agree.
QImage LitFace(DetectorPty& pty, std::optional<std::string> scale, const std::string& name) {
    Program program(pty.device());
    program.setSetting("AutoMute", "0");
    program.setSetting("KeepAspectRatio", "0");
    program.setSetting("HideTitlebar", "1");  // the face alone fills the window
    program.setEnvironment("QT_SCALE_FACTOR", scale);
    if (!program.start()) {
        return {};
    }
    const auto path = Shot(name);
    QImage last;
    QImage now;
    WaitUntil([&] {
        if (!program.screenshot(path) || LitPixels(path) < 3000) {
            return false;
        }
        now = QImage(QString::fromStdString(path.string()));
        const bool steady = now == last;
        last = now;
        return steady;
    });
    return now;
}

bool Dark(QRgb c) {
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

// How many pixels lie between a lit element and the dark face beside it,
// along every row and column, counted by width (0 .. 4; wider ones, the
// glow around some elements, are left out).
std::array<int, 5> EdgeWidths(const QImage& image) {
    std::array<int, 5> widths{};
    auto scan = [&](int length, auto at) {
        int lastLit = -1;
        for (int i = 0; i < length; ++i) {
            const QRgb c = at(i);
            if (LitColour(c)) {
                lastLit = i;
            } else if (Dark(c)) {
                if (lastLit >= 0 && i - lastLit - 1 < int(widths.size())) {
                    ++widths[i - lastLit - 1];
                }
                lastLit = -1;
            }
        }
    };
    for (int y = 0; y < image.height(); ++y) {
        scan(image.width(), [&](int x) { return image.pixel(x, y); });
        scan(image.width(), [&](int x) { return image.pixel(image.width() - 1 - x, y); });
    }
    for (int x = 0; x < image.width(); ++x) {
        scan(image.height(), [&](int y) { return image.pixel(x, y); });
        scan(image.height(), [&](int y) { return image.pixel(x, image.height() - 1 - y); });
    }
    return widths;
}

// Drawn at device pixels, an element's antialiased edge is at most one pixel
// wide, and often exactly one. An enlarged 1x picture cannot have that:
// copied pixel for pixel every edge is an even number of pixels wide, and
// smoothed every edge spreads over two or more.
bool SharpAtDevicePixels(const std::array<int, 5>& widths) {
    const int all = widths[0] + widths[1] + widths[2] + widths[3] + widths[4];
    return all > 200 && (widths[0] + widths[1]) * 10 >= all * 6 && widths[1] * 10 >= all * 2;
}

std::string Widths(const std::array<int, 5>& w) {
    std::string s;
    for (int n : w) {
        s += std::to_string(n) + " ";
    }
    return s;
}

TEST(FaceScaling, AtTwiceTheScaleTheFaceIsDrawnAtDevicePixels) {
    DetectorPty pty;
    pty.feed(Frame(true, Lit::All));
    const QImage one = LitFace(pty, std::nullopt, "hidpi-1x.png");
    const QImage two = LitFace(pty, "2", "hidpi-2x.png");
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    ASSERT_EQ(two.size(), one.size() * 2);

    const auto atTwo = EdgeWidths(two);
    EXPECT_TRUE(SharpAtDevicePixels(atTwo)) << "edges by width: " << Widths(atTwo);
    // What an enlarged 1x face would look like fails the same test.
    for (auto mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        const auto enlarged = EdgeWidths(one.scaled(two.size(), Qt::IgnoreAspectRatio, mode));
        EXPECT_FALSE(SharpAtDevicePixels(enlarged)) << "edges by width: " << Widths(enlarged);
    }
}

}  // namespace
}  // namespace veltra::e2e
