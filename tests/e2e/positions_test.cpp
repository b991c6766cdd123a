// Positions at the real program: gpsd (a private one, gpsfake, replaying the
// simulator's NMEA for its route) gives each alert of a live drive the place
// the car was at that moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_harness.h"
#include "gps/track_file.h"
#include "nmea_route.h"
#include "support/gpsfake.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRoute = "48.1370,11.5750;48.1390,11.5800;48.1350,11.5850";
constexpr double kKmh = 18;

// "+0:01:05" as seconds.
int Seconds(const std::string& elapsed) {
    int h = 0, m = 0, s = 0;
    std::sscanf(elapsed.c_str(), "+%d:%d:%d", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

// A program that neither mutes nor hides, taking positions from a gpsd at a
// free port of the loopback: the port.
int QuietWithGpsdAt(Program& program) {
    program.setSetting("AutoMute", "0");
    program.setSetting("AutoHide", "0");
    const int port = test::FreePort();
    program.setSetting("GpsdAddress", "127.0.0.1:" + std::to_string(port));
    return port;
}

TEST(Positions, EachAlertOfALiveDriveGetsThePlaceOfItsMoment) {
    DetectorPty pty;
    Program program(pty.device());
    const int port = QuietWithGpsdAt(program);
    const fs::path raw = program.scratch() / "bands.raw";
    const fs::path nmea = program.scratch() / "route.nmea";
    ASSERT_EQ(
        std::system((std::string(VELTRA_SIM) + " --scenario bands --seed 3 --seconds 30 " +
                     "--fast --out " + raw.string() + " --gps-out " + nmea.string() + " --route '" +
                     kRoute + "' --gps-speed " + std::to_string(kKmh) + " >/dev/null 2>&1")
                        .c_str()),
        0);
    const std::string sent = ReadAll(raw);
    // Two sentences a fix: one fix a second, as the car's receiver sends.
    test::Gpsfake gpsd(port, QString::fromStdString(nmea.string()), 0.5, true);
    ASSERT_TRUE(gpsd.start());
    ASSERT_TRUE(WaitUntil(
        [&] { return Shell("ss -ltn | grep -c ':" + std::to_string(port) + " '") != "0"; }));

    // gpsfake starts its log when the program connects, as the program
    // starts: the stream follows at once, so the two run in step.
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    auto next = std::chrono::steady_clock::now();
    for (size_t at = 0; at < sent.size(); at += 25) {
        const std::string part = sent.substr(at, 25);
        pty.write(std::vector<std::uint8_t>(part.begin(), part.end()));
        next += std::chrono::microseconds(25 * 1000000 / 720);
        std::this_thread::sleep_until(next);
    }
    // The detector goes on sending until the program has ended.
    pty.feed(Frame(false, Lit::None));
    // Until the drive holds all of it: the recorder writes whole seconds.
    ASSERT_TRUE(WaitUntil([&] {
        const auto drives = FilesIn(program.drivesDir());
        std::error_code ec;
        return !drives.empty() && fs::file_size(drives.back(), ec) >= sent.size();
    }));
    ASSERT_TRUE(program.close());
    ASSERT_EQ(program.wait(), 0);

    const auto drives = FilesIn(program.drivesDir());
    ASSERT_FALSE(drives.empty());
    const fs::path drive = drives.back();
    ASSERT_TRUE(fs::exists(fs::path(drive).replace_extension(".vstrack")));
    // Renamed, the list tells times into the drive.
    fs::copy_file(drive, program.scratch() / "drive.vsdrive");
    fs::copy_file(fs::path(drive).replace_extension(".vstrack"),
                  program.scratch() / "drive.vstrack");
    const std::string csv = Shell(std::string(VELTRA_DECODE) + " --alerts --csv " +
                                  (program.scratch() / "drive.vsdrive").string());
    {
        const auto track = gps::ReadTrackFile((program.scratch() / "drive.vstrack").string());
        std::uint64_t widest = 0;
        for (std::size_t i = 1; i < track.size(); ++i) {
            widest = std::max(widest, track[i].at - track[i - 1].at);
        }
        std::printf("track: %zu points, widest gap %llu bytes\n", track.size(),
                    static_cast<unsigned long long>(widest));
    }
    sim::Route route{*sim::ParseRoute(kRoute), kKmh / 3.6};
    std::stringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_NE(line.find("Latitude,Longitude"), std::string::npos) << csv;
    int placed = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string c; std::getline(cells, c, ',');) {
            f.push_back(c);
        }
        if (f.size() < 7 || f[5].empty()) {
            continue;  // the first alert may come before gpsd's first fix
        }
        const int at = Seconds(f[0]);
        const auto expected = sim::PositionAt(route, at);
        const double off = sim::MetresBetween(std::stod(f[5]), std::stod(f[6]), expected.latitude,
                                              expected.longitude);
        EXPECT_LT(off, 20) << line;
        std::printf("alert at %d s: %.1f m from the route's place\n", at, off);
        ++placed;
    }
    EXPECT_GE(placed, 3) << csv;
}

// In a car gpsd comes and goes (a receiver unplugged, the daemon
// restarted): the program says nothing, keeps the drive, and takes positions
// again once gpsd is back, within its retry time.
TEST(Positions, GpsdThatGoesAndComesBackMidDriveIsPickedUpQuietly) {
    DetectorPty pty;
    Program program(pty.device());
    const int port = QuietWithGpsdAt(program);
    const QString log = QStringLiteral(VELTRA_TEST_DATA "/gps/bu353s4.log");
    auto first = std::make_unique<test::Gpsfake>(port, log, 0.05);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(program.start());
    pty.feed(Frame(false, Lit::None));
    auto track = [&] {
        const auto tracks = FilesIn(program.drivesDir(), ".vstrack");
        return tracks.empty() ? std::vector<gps::TrackPoint>{}
                              : gps::ReadTrackFile(tracks.front().string());
    };
    ASSERT_TRUE(WaitUntil([&] { return track().size() >= 3; }, std::chrono::seconds(30)));

    first.reset();  // gpsd is gone
    const auto before = track();
    ASSERT_FALSE(before.empty());
    test::Gpsfake second(port, log, 0.05);
    ASSERT_TRUE(second.start());
    // The log plays from its start again: its fixes' times go back, which
    // tells the new points from the old.
    auto again = [&] {
        const auto now = track();
        return std::count_if(now.begin(), now.end(), [&](const gps::TrackPoint& p) {
            return p.at > before.back().at && p.fix.time < before.back().fix.time;
        });
    };
    EXPECT_TRUE(WaitUntil([&] { return again() >= 3; }, std::chrono::seconds(40)))
        << "points after gpsd came back: " << again();
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(program.otherWindows().empty()) << "a box for a gpsd that went away";
    pty.stopFeeding();
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace veltra::e2e
