// The alert cycle at the real program: hiding after an alert, the mute
// pulse on the line and when it goes out, and the alert log against
// veltrascope-decode.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/dtr_trace.h"
#include "e2e/program_harness.h"
#include "link/display_state.h"
#include "link/frame_encoder.h"

namespace veltra::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// What follows the time of day in a log line.
std::vector<std::string> Contents(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const auto at = l.find(" - ");
        out.push_back(at == std::string::npos ? "(no time field) " + l : l.substr(at + 3));
    }
    return out;
}

TEST(AlertCycle, AutoHideHidesTheWindowAboutTwoSecondsAfterTheAlertEnds) {
    DetectorPty pty;
    pty.feed(Frame(true));
    Program program(pty.device());
    program.setSetting("AutoHide", "1");
    program.setSetting("AutoHideTime", "1");
    program.setSetting("AutoMute", "0");
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    // The alert runs a while, the window stays.
    const auto alertUntil = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < alertUntil) {
        ASSERT_TRUE(program.mapped());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    pty.feed(Frame(false));
    const auto ended = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return !program.mapped(); }));
    const double seconds = std::chrono::duration<double>(Clock::now() - ended).count();
    std::printf("hidden %.2f s after the alert ended\n", seconds);
    // One-second ticks: the count starts on the tick after the end.
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 4.0);

    // The next alert brings it back.
    pty.feed(Frame(true));
    EXPECT_TRUE(WaitUntil([&] { return program.mapped(); }));
}

TEST(AlertCycle, AutoMutePulsesDtrOnThePortForAboutATenthOfASecond) {
    DetectorPty pty;
    pty.feed(Frame(false));
    Program program(pty.device());
    program.setSetting("AutoMute", "1");
    program.setSetting("AutoMuteTime", "0");
    program.setSetting("AutoHide", "0");
    const auto trace = program.scratch() / "ioctl.trace";
    ASSERT_TRUE(program.start("strace -f -tt -e trace=ioctl,openat -o " + trace.string()));
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    pty.feed(Frame(true));

    std::vector<std::pair<double, double>> pulses;
    ASSERT_TRUE(WaitUntil(
        [&] {
            pulses = Pulses(DtrChanges(ReadAll(trace), pty.device()));
            return !pulses.empty();
        },
        std::chrono::seconds(20)))
        << ReadAll(trace).substr(0, 4000);
    const double held = pulses[0].second - pulses[0].first;
    std::printf("DTR held %.3f s\n", held);
    EXPECT_GE(held, 0.1);
    EXPECT_LT(held, 1.0);
}

// The pulse stands for a press of the detector's button: with no alert on
// its display the press would switch its mode instead. Three X alerts, the
// first and last shorter than "AutoMuteTime": one pulse, that many seconds
// into the second alert, and none after an alert has ended.
TEST(AlertCycle, AutoMutePulsesOnlyInAnAlertThatLastsTheMuteTime) {
    DisplayState idle;
    idle.Segment = *SegmentsFor('A');
    DisplayState x = idle;
    x.Band[kX] = true;
    x.Signal[0] = x.Signal[1] = x.Signal[2] = true;
    const auto idleFrame = EncodeFrame(idle);
    const auto xFrame = EncodeFrame(x);

    DetectorPty pty;
    pty.feed({idleFrame.begin(), idleFrame.end()});
    Program program(pty.device());
    program.setSetting("AutoMute", "1");
    program.setSetting("AutoMuteTime", "5");
    program.setSetting("AutoHide", "0");
    const auto trace = program.scratch() / "ioctl.trace";
    ASSERT_TRUE(program.start("strace -f -tt -e trace=ioctl,openat -o " + trace.string()));
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));

    // Seconds from now at which the display changes, and whether an alert
    // shows from then on.
    const std::vector<std::pair<double, bool>> schedule{{3.0, true},   {6.0, false}, {7.5, true},
                                                        {17.5, false}, {22.5, true}, {24.5, false}};
    const auto start = std::chrono::system_clock::now();
    std::vector<double> begun;
    for (const auto& [at, alert] : schedule) {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(at)));
        if (alert) {
            pty.feed({xFrame.begin(), xFrame.end()});
            begun.push_back(TimeOfDay(std::chrono::system_clock::now()));
        } else {
            pty.feed({idleFrame.begin(), idleFrame.end()});
        }
    }
    // A pulse left pending by the last alert would have come by now.
    std::this_thread::sleep_until(start + std::chrono::seconds(31));
    ASSERT_TRUE(program.running());

    const auto pulses = Pulses(DtrChanges(ReadAll(trace), pty.device()));
    for (const auto& [raised, lowered] : pulses) {
        std::printf("pulse %.2f s into the second alert\n", raised - begun[1]);
    }
    ASSERT_EQ(pulses.size(), 1u) << ReadAll(trace).substr(0, 4000);
    EXPECT_NEAR(pulses[0].first - begun[1], 5.0, 1.0);
}

// A recorded drive, played to the program at line rate with logging on,
// gives the lines veltrascope-decode gives for the same bytes.
TEST(AlertLog, TempLogHoldsTheLinesTheDecoderGivesAndNoDiscardsIt) {
    DetectorPty pty;
    Program program(pty.device());
    program.setSetting("LogData", "True");
    program.setSetting("AutoMute", "0");
    program.setSetting("AutoHide", "0");
    const auto stream = program.scratch() / "drive.raw";
    ASSERT_EQ(std::system((std::string(VELTRA_SIM) +
                           " --scenario mixed --faults --seed 7 --fast --seconds 12 --out " +
                           stream.string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // The detector goes on sending after the drive: a dark display from
    // then on.
    const auto dark = Frame(false, Lit::None);
    {
        std::ofstream out(stream, std::ios::binary | std::ios::app);
        for (int i = 0; i < 20; ++i) {
            out.write(reinterpret_cast<const char*>(dark.data()), std::streamsize(dark.size()));
        }
    }
    const std::string bytes = ReadAll(stream);
    ASSERT_GT(bytes.size(), 8000u);

    ASSERT_TRUE(program.start());
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    // 720 bytes a second, a frame's worth at a time.
    constexpr size_t kStep = 25;
    auto next = Clock::now();
    for (size_t at = 0; at < bytes.size(); at += kStep) {
        const std::string part = bytes.substr(at, kStep);
        pty.write(std::vector<std::uint8_t>(part.begin(), part.end()));
        next += std::chrono::microseconds(kStep * 1000000 / 720);
        std::this_thread::sleep_until(next);
    }
    pty.feed(dark);
    const auto log = program.programDir() / "temp.log";
    const auto expected =
        Contents(Lines(Shell(std::string(VELTRA_DECODE) + " " + stream.string())));
    ASSERT_GT(expected.size(), 5u);
    EXPECT_TRUE(WaitUntil([&] { return Contents(Lines(ReadAll(log))) == expected; }));
    const auto got = Contents(Lines(ReadAll(log)));
    EXPECT_EQ(got, expected);
    // Every line ends in CR LF.
    const std::string raw = ReadAll(log);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));

    // Closing asks whether to save; No throws the log away. The detector
    // keeps sending, so no lost-link message can come in between.
    ASSERT_TRUE(program.close());
    std::string box;
    ASSERT_TRUE(WaitUntil([&] {
        const auto others = program.otherWindows();
        box = others.empty() ? "" : others.front();
        return !box.empty();
    }));
    ASSERT_TRUE(WaitUntil([&] {
        Shell("xdotool windowactivate --sync " + box + " key --clearmodifiers alt+n");
        return WaitUntil([&] { return !program.running(); }, std::chrono::seconds(1));
    }));
    EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace veltra::e2e
