// veltrascope-decode as the user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "gps/track_file.h"
#include "support/frames.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch directory named after the process id, removed in TearDown. Run captures
// the tool's standard output and standard error into files there and reads them back into out and
// err.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veltra-decode-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool with `args` (shell syntax); returns its exit status.
    int Run(const std::string& args) {
        const std::string cmd = std::string(VELTRA_DECODE_BINARY) + " " + args + " >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
        const int status = std::system(cmd.c_str());
        out = Read(dir / "out");
        err = Read(dir / "err");
        // A tool killed by a signal yields -1, which no expectation in these tests accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path Write(const std::string& name, const veltra::test::Bytes& bytes) {
        fs::path p = dir / name;
        // The ofstream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    fs::path dir;
    std::string out, err;
};

TEST_F(CommandLine, BadArgumentsAndUnreadableInputExitWithStatus2) {
    // Each case fails inside ParseArgs. The cases are: no value; 0; a signed value; trailing
    // letters; an empty value; eleven digits; an unknown option; and two FILE arguments. Every
    // case prints the usage and writes nothing to standard output.
    for (const char* args : {"--chunk", "--chunk 0", "--chunk -3", "--chunk 12x",
                             "--chunk=", "--chunk 99999999999", "--frobnicate", "a b"}) {
        EXPECT_EQ(Run(args), 2) << args;
        EXPECT_NE(err.find("veltrascope-decode: "), std::string::npos) << args;
        EXPECT_NE(err.find("Usage:"), std::string::npos) << args;
        EXPECT_EQ(out, "") << args;
    }
    EXPECT_EQ(Run((dir / "missing").string()), 2);
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << err;
    EXPECT_EQ(Run(dir.string()), 2);  // a directory opens but cannot be read
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;

    EXPECT_EQ(Run("--help"), 0);
    EXPECT_NE(out.find("--chunk N"), std::string::npos);
    EXPECT_EQ(err, "");
}

TEST_F(CommandLine, ReadsAFileOrStandardInputAlike) {
    // The fixed seed makes the generated stream the same on every run.
    std::mt19937 rng(5);
    const fs::path file = Write("capture.bin", veltra::test::TroubledStream(rng, 200, 500));
    ASSERT_EQ(Run("--events " + file.string()), 0) << err;
    const std::string fromFile = out;
    EXPECT_NE(fromFile.find(" - "), std::string::npos);
    // The same bytes must give identical output whether read from the file, through "-", or from
    // redirected standard input, with chunks of 1, 997 or the default 16.
    ASSERT_EQ(Run("--chunk=1 --events - <" + file.string()), 0) << err;
    EXPECT_EQ(out, fromFile);
    ASSERT_EQ(Run("--chunk 997 --events <" + file.string()), 0) << err;
    EXPECT_EQ(out, fromFile);
    ASSERT_EQ(Run("-- " + file.string()), 0) << err;
    // Without --events, no BeginAlert or EndAlert lines may appear.
    EXPECT_EQ(out.find("Alert\n"), std::string::npos);
}

}  // namespace

namespace {

using veltra::test::Bytes;

// Repeats one display frame `frames` times. Since 720 frames are 25 s at 720 bytes per second,
// each frame is 25 bytes; for example, 144 frames are 3600 bytes, or 5 s.
Bytes Held(const veltra::DisplayState& s, int frames) {
    Bytes b;
    for (int i = 0; i < frames; ++i) {
        veltra::test::Append(b, veltra::test::FrameBytes(s));
    }
    return b;
}

TEST_F(CommandLine, AlertsListsEachAlertOfARecordingAsTableOrCsv) {
    veltra::DisplayState idle, x, laser;
    x.Band[veltra::kX] = true;
    x.Signal[0] = x.Signal[1] = true;
    x.FrontArrow = true;
    laser.Band[veltra::kLaser] = true;
    laser.Signal.fill(true);
    Bytes drive = Held(idle, 720);              // 25 s
    veltra::test::Append(drive, Held(x, 144));  // 5 s
    veltra::test::Append(drive, Held(idle, 72));
    // Laser starts after 25 + 5 + 2.5 s = 32.5 s, and its 29 frames (725 bytes) last about 1.0 s.
    // With the name's 23:59:40, that gives 00:00:12 on the next day.
    veltra::test::Append(drive, Held(laser, 29));
    veltra::test::Append(drive, Held(idle, 3));
    const fs::path file = Write("2024-05-01_23-59-40.vsdrive", drive);
    ASSERT_EQ(Run("--alerts " + file.string()), 0) << err;
    // Across midnight: the times alone would read as earlier than the start.
    EXPECT_EQ(out,
              "Start                  Duration  Bands          Peak  Arrows\n"
              "2024-05-02 00:00:05       5.0 s  X                 2  front\n"
              "2024-05-02 00:00:12       1.0 s  Laser             8  -\n");
    EXPECT_EQ(err, "");
    ASSERT_EQ(Run("--alerts --csv " + file.string()), 0) << err;
    EXPECT_EQ(out,
              "Start,Duration (s),Bands,Peak dots,Arrows\r\n"
              "2024-05-02T00:00:05,5.0,X,2,front\r\n"
              "2024-05-02T00:00:12,1.0,Laser,8,\r\n");
    // Within a day, the table keeps to the time of day.
    const fs::path noon = Write("2024-05-01_12-00-00.vsdrive", drive);
    ASSERT_EQ(Run("--alerts " + noon.string()), 0) << err;
    // At noon, the X alert 25 s in shows as 12:00:25.
    EXPECT_NE(out.find("\n12:00:25       5.0 s  X "), std::string::npos) << out;
    // Renamed: times into the drive instead.
    const fs::path renamed = Write("mine.bin", drive);
    ASSERT_EQ(Run("--alerts " + renamed.string()), 0) << err;
    // A name that is not a date makes the times relative, shown as +0:00:25.
    EXPECT_NE(out.find("\n+0:00:25 "), std::string::npos) << out;
}

// A drive with a track beside it: each alert gets the place of its start,
// from a fix at most two seconds older; an alert without one gets none.
TEST_F(CommandLine, AlertsOfADriveWithATrackCarryTheirPlaces) {
    veltra::DisplayState idle, x, laser;
    x.Band[veltra::kX] = true;
    x.Signal[0] = true;
    laser.Band[veltra::kLaser] = true;
    laser.Signal.fill(true);
    Bytes drive = Held(idle, 720);              // 25 s
    veltra::test::Append(drive, Held(x, 144));  // 5 s
    veltra::test::Append(drive, Held(idle, 144));
    veltra::test::Append(drive, Held(laser, 29));
    veltra::test::Append(drive, Held(idle, 3));
    const fs::path file = Write("2024-05-01_14-00-00.vsdrive", drive);
    // at is a byte offset into the drive, and the GPS time is the header time plus at / 720
    // seconds. Speed 10 is expected to show as 36 km/h (times 3.6), and track 89.6 as 90.
    auto point = [](std::uint64_t at, double lat) {
        veltra::gps::TrackPoint p;
        p.at = at;
        p.fix.mode = veltra::gps::FixMode::ThreeD;
        p.fix.time = 1714572000 + at / 720.0;
        p.fix.latitude = lat;
        p.fix.longitude = 6.5;
        p.fix.speed = 10;
        p.fix.track = 89.6;
        return p;
    };
    // The X alert begins at 18000 bytes; the fix is lost after 18500, long
    // before the laser alert at 25 + 5 + 5 s.
    std::ofstream track(dir / "2024-05-01_14-00-00.vstrack", std::ios::binary);
    const auto header = veltra::gps::EncodeTrackHeader(1714572000);
    track.write(reinterpret_cast<const char*>(header.data()), header.size());
    // The X alert starts at 18000 bytes. The newest point not after it is at 17300, 700 bytes
    // (about 0.97 s) earlier, which is within two seconds, so latitude 52.2. The point at 18500
    // comes later, and the laser alert at 25200 bytes is far past it.
    for (const auto& p : {point(16000, 52.1), point(17300, 52.2), point(18500, 52.3)}) {
        const auto r = veltra::gps::EncodeTrackPoint(p, 1714572000);
        track.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
    track.close();
    ASSERT_EQ(Run("--alerts --csv " + file.string()), 0) << err;
    EXPECT_EQ(out,
              "Start,Duration (s),Bands,Peak dots,Arrows,Latitude,Longitude,Speed (km/h),"
              "Heading (degrees)\r\n"
              "2024-05-01T14:00:25,5.0,X,1,,52.200000,6.500000,36,90\r\n"
              "2024-05-01T14:00:35,1.0,Laser,8,,,,,\r\n");
    ASSERT_EQ(Run("--alerts " + file.string()), 0) << err;
    EXPECT_NE(out.find("52.200000    6.500000         36  90\n"), std::string::npos) << out;

    // What the program did about the X alert, kept beside the drive.
    std::ofstream(dir / "2024-05-01_14-00-00.vsmarks") << "18100 locked out, then K\n";
    ASSERT_EQ(Run("--alerts --csv " + file.string()), 0) << err;
    EXPECT_NE(out.find(",Heading (degrees),Muted\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(",36,90,\"locked out, then K\"\r\n"), std::string::npos) << out;
    ASSERT_EQ(Run("--alerts " + file.string()), 0) << err;
    EXPECT_NE(out.find("36  90       locked out, then K\n"), std::string::npos) << out;
    ASSERT_EQ(Run("--gpx " + file.string()), 0) << err;
    EXPECT_NE(out.find("arrows: none, locked out, then K</desc>"), std::string::npos) << out;
}

// One GPX waypoint or track point as read back from gpsbabel's output.
struct MapItem {
    std::string kind;  // "wpt" or "trkpt"
    double lat = 0, lon = 0;
    std::string name;
};

// The waypoints and track points of a GPX file, as gpsbabel writes it or we
// do: each element's lat and lon attributes, and a waypoint's name.
std::vector<MapItem> GpxItems(const std::string& gpx) {
    // Captures the element kind, lat and lon, then everything up to the next wpt or trkpt tag,
    // which is searched for a waypoint name.
    static const std::regex item(
        R"re(<(wpt|trkpt) lat="([-0-9.]+)" lon="([-0-9.]+)"\s*/?>((?:(?!</?(?:wpt|trkpt)[ >])[\s\S])*))re");
    static const std::regex name(R"re(<name>([^<]*)</name>)re");
    std::vector<MapItem> items;
    for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), item); it != std::sregex_iterator();
         ++it) {
        MapItem m{(*it)[1], std::stod((*it)[2]), std::stod((*it)[3]), ""};
        std::smatch n;
        const std::string rest = (*it)[4];
        if (m.kind == "wpt" && std::regex_search(rest, n, name)) {
            m.name = n[1];
        }
        items.push_back(m);
    }
    return items;
}

// The maps we write are read by another program, gpsbabel, with every
// track point and waypoint intact.
TEST_F(CommandLine, GpxAndKmlMapsAreReadByGpsbabelWithEveryPointIntact) {
    veltra::DisplayState idle, k, kaX;
    k.Band[veltra::kK] = true;
    for (int i = 0; i < 5; ++i) {
        k.Signal[i] = true;
    }
    kaX.Band[veltra::kKa] = kaX.Band[veltra::kX] = true;
    kaX.Signal[0] = kaX.Signal[1] = kaX.Signal[2] = true;
    kaX.RearArrow = true;
    // The K alert starts at 7200 bytes (10 s). Ka+X starts at 18000 bytes (25 s). With one track
    // point per 720 bytes, their places are points[10] and points[25].
    Bytes drive = Held(idle, 288);  // 10 s
    veltra::test::Append(drive, Held(k, 144));
    veltra::test::Append(drive, Held(idle, 288));
    veltra::test::Append(drive, Held(kaX, 72));
    veltra::test::Append(drive, Held(idle, 288));
    const fs::path file = Write("2024-05-01_14-00-00.vsdrive", drive);
    std::ofstream track(dir / "2024-05-01_14-00-00.vstrack", std::ios::binary);
    // The header's 0.25 s fraction is expected to reappear as .250 in the waypoint time checked
    // below.
    const auto header = veltra::gps::EncodeTrackHeader(1714572000.25);
    track.write(reinterpret_cast<const char*>(header.data()), header.size());
    std::vector<std::pair<double, double>> points;
    for (int s = 0; s < 40; ++s) {
        veltra::gps::TrackPoint p;
        p.at = std::uint64_t(s) * 720;
        p.fix.mode = veltra::gps::FixMode::ThreeD;
        p.fix.time = 1714572000.25 + s;
        p.fix.latitude = -33.8567844 + s * 0.0001234;
        p.fix.longitude = 151.2152967 - s * 0.0000567;
        points.emplace_back(p.fix.latitude, p.fix.longitude);
        const auto r = veltra::gps::EncodeTrackPoint(p, 1714572000.25);
        track.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
    track.close();

    for (const std::string format : {"gpx", "kml"}) {
        SCOPED_TRACE(format);
        const fs::path map = dir / ("map." + format);
        ASSERT_EQ(Run("--" + format + " " + file.string()), 0) << err;
        std::ofstream(map) << out;
        const std::string cmd = "gpsbabel -i " + format + " -f " + map.string() + " -o gpx -F " +
                                (dir / "back.gpx").string() + " 2>" + (dir / "babel.err").string();
        // gpsbabel must be installed and able to read the file; any nonzero status fails the test.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dir / "back.gpx");
        const auto items = GpxItems({std::istreambuf_iterator<char>(in), {}});
        std::vector<MapItem> wpts, trkpts;
        for (const auto& i : items) {
            (i.kind == "wpt" ? wpts : trkpts).push_back(i);
        }
        ASSERT_EQ(trkpts.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(trkpts[i].lat, points[i].first, 1e-7);
            EXPECT_NEAR(trkpts[i].lon, points[i].second, 1e-7);
        }
        // The K alert began at 10 s, the Ka+X one at 25 s: the points there.
        ASSERT_EQ(wpts.size(), 2u);
        // A waypoint name is its bands and the peak dots out of 8, e.g. five signal dots give "K
        // 5/8".
        EXPECT_EQ(wpts[0].name, "K 5/8");
        EXPECT_NEAR(wpts[0].lat, points[10].first, 1e-7);
        EXPECT_EQ(wpts[1].name, "X Ka 3/8");
        EXPECT_NEAR(wpts[1].lon, points[25].second, 1e-7);
    }
    // Our own GPX says the same before it goes through gpsbabel.
    ASSERT_EQ(Run("--gpx " + file.string()), 0);
    EXPECT_NE(out.find("<desc>Start 14:00:10, 5.0 s, arrows: none</desc>"), std::string::npos)
        << out;
    EXPECT_NE(out.find("<time>2024-05-01T14:00:10.250Z</time>"), std::string::npos) << out;
}

TEST_F(CommandLine, AlertsOfBadRecordingsAreAnEmptyListOrAClearMessage) {
    std::mt19937 rng(9);
    Bytes random(100000);
    for (auto& b : random) {
        // Values run from 0 to 0xFD only, because of the modulus.
        b = static_cast<std::uint8_t>(rng() % 0xFE);  // no sync byte: no frame at all
    }
    for (const fs::path& p : {Write("empty.vsdrive", {}), Write("random.vsdrive", random),
                              Write("cut.vsdrive", Bytes{0xFE, 0x00, 0x01})}) {
        EXPECT_EQ(Run("--alerts " + p.string()), 0) << p;
        EXPECT_EQ(out, "No alerts.\n");
        EXPECT_NE(err.find("holds no display frames"), std::string::npos) << err;
    }
    const fs::path huge = dir / "huge.vsdrive";
    std::ofstream(huge).close();
    // 600 << 20 is 600 MiB.
    fs::resize_file(huge, std::uintmax_t{600} << 20);  // sparse: costs no disk
    EXPECT_EQ(Run("--alerts " + huge.string()), 2);
    EXPECT_NE(err.find("too large to be a recorded drive"), std::string::npos) << err;
    EXPECT_EQ(Run("--alerts " + dir.string()), 2);
    EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
    // --alerts with no FILE is rejected in ParseArgs.
    EXPECT_EQ(Run("--alerts"), 2);
    // --csv without --alerts is rejected before the file is looked at.
    EXPECT_EQ(Run("--csv " + huge.string()), 2);
    EXPECT_NE(err.find("--csv goes with --alerts"), std::string::npos) << err;
}

}  // namespace
