// The face keeps its shape at the real program wherever the window's size
// comes from: a store written while the mute strip was shown, the strip
// switched off for the next start, a replay's strip come and gone.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <fstream>
#include <string>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double kFullAspect = 2.543;
constexpr double kNarrowAspect = 1.873;

// Rows at the top of a shot that are not the face's black: the menu bar.
int MenuRows(const fs::path& png) {
    const QImage image(QString::fromStdString(png.string()));
    int rows = 0;
    while (rows < image.height() && qGray(image.pixel(image.width() - 3, rows)) > 60) {
        ++rows;
    }
    return rows;
}

// The face's width over its height: the client area without the menu bar.
double FaceAspect(const Program& program) {
    const fs::path shot = program.scratch() / "aspect.png";
    if (!program.screenshot(shot)) {
        return 0;
    }
    const auto g = program.geometry();
    const int face = g.height - MenuRows(shot);
    return face > 0 ? double(g.width) / face : 0;
}

// Shots until two in a row are the same: the face is painted at its size.
QImage SteadyShot(const Program& program, const fs::path& png) {
    QImage last;
    QImage now;
    WaitUntil([&] {
        program.screenshot(png);
        now = QImage(QString::fromStdString(png.string()));
        const bool steady = !now.isNull() && now == last;
        last = now;
        return steady;
    });
    return now;
}

// "HideMute" switched on while the strip shows (as the settings dialog
// does): the next start shows the face a fresh store would, not the narrow
// face stretched over the old width.
TEST(FaceShape, HideMuteSwitchedOnGivesTheNextStartTheNarrowFaceUnstretched) {
    Program fresh;
    fresh.setSetting("AutoConnect", "0");
    fresh.setSetting("HideMute", "1");
    ASSERT_TRUE(fresh.start());
    const QImage expected = SteadyShot(fresh, fresh.scratch() / "fresh.png");
    const auto narrow = fresh.geometry();
    ASSERT_TRUE(fresh.close());
    ASSERT_EQ(fresh.wait(), 0);
    ASSERT_LT(narrow.width, 500);

    Program program;
    program.setSetting("AutoConnect", "0");
    ASSERT_TRUE(program.start());
    ASSERT_EQ(program.geometry().width, 601);
    program.setSetting("HideMute", "1");
    ASSERT_TRUE(program.close());
    ASSERT_EQ(program.wait(), 0);

    ASSERT_TRUE(program.start());
    const fs::path shot = program.scratch() / "restarted.png";
    EXPECT_TRUE(WaitUntil([&] {
        const auto g = program.geometry();
        return g.width == narrow.width && g.height == narrow.height;
    })) << program.geometry().width
        << "x" << program.geometry().height << ", expected " << narrow.width << "x"
        << narrow.height;
    EXPECT_TRUE(WaitUntil([&] { return SteadyShot(program, shot) == expected; }));
    fs::create_directories(VELTRA_SHOTS);
    fs::copy_file(shot, fs::path(VELTRA_SHOTS) / "hide-mute-restarted.png",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

// A store whose width was kept for the face with the mute strip, while
// "HideMute" is on: the window keeps that width, and the face its shape.
TEST(FaceShape, AStoredWidthOfTheOtherFaceDoesNotStretchTheFace) {
    Program program;
    program.setSetting("AutoConnect", "0");
    program.setSetting("HideMute", "1");
    program.setSetting("Width", "9015");
    program.setSetting("Height", "3825");
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(WaitUntil([&] { return std::abs(FaceAspect(program) - kNarrowAspect) < 0.01; }))
        << FaceAspect(program);
    EXPECT_EQ(program.geometry().width, 601);
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

// "Back to live" gives back the room the replay strip took: the face fills
// the window in its own shape again, at once.
TEST(FaceShape, BackToLiveGivesUpTheReplayStripsHeight) {
    DetectorPty pty;
    pty.feed(Frame(false));
    Program program(pty.device());
    program.setSetting("AutoConnect", "0");
    program.setSetting("AutoMute", "0");
    const fs::path file = program.scratch() / "2024-05-01_14-00-00.vsdrive";
    std::ofstream(file, std::ios::binary) << HeldFor(Frame(false), 60);
    ASSERT_TRUE(program.start(std::string(), "--replay " + file.string()));

    // With the strip below it the face still keeps its shape.
    const fs::path shot = program.scratch() / "replay.png";
    int live = 0;
    ASSERT_TRUE(WaitUntil([&] {
        program.screenshot(shot);
        const auto g = program.geometry();
        live = MenuRows(shot) + static_cast<int>(std::lround(g.width / kFullAspect));
        return g.height > live + 20;
    }));
    const auto replaying = program.geometry();
    Shell("xdotool mousemove --window " + program.window() + " " +
          std::to_string(replaying.width - 40) + " " + std::to_string(replaying.height - 18) +
          " click 1");
    EXPECT_TRUE(WaitUntil([&] { return std::abs(program.geometry().height - live) <= 1; }))
        << program.geometry().width << "x" << program.geometry().height << ", live height " << live;
    EXPECT_NEAR(FaceAspect(program), kFullAspect, 0.01);
    // The live link has the port again.
    EXPECT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace veltra::e2e
