// Lockouts at the real program: a car drives round a block again and again
// past a fixed false K source. Its positions come from a private gpsd
// (gpsfake replaying the simulator's NMEA, much faster than real time: the
// rules go by the fixes' own times), the detector's frames from the test,
// which begins each alert when its own gpsd client sees the car at the
// place. The mute pulses are read from strace, the lockouts from the
// program's SQLite file.

#include <signal.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/dtr_trace.h"
#include "e2e/gpsd_watch.h"
#include "e2e/program_harness.h"
#include "link/display_state.h"
#include "link/frame_encoder.h"
#include "support/gpsfake.h"

namespace veltra::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// A block of about 1.1 km by 0.74 km, driven clockwise from its south-west
// corner: a lap of 3.7 km, 334 s at 40 km/h, so that each pass at a place
// lies more than "LockoutRepeatMinutes" (5) after the one before.
constexpr const char* kFirstCorner = "48.1370,11.5750";
constexpr const char* kLap = "48.1470,11.5750;48.1470,11.5850;48.1370,11.5850;48.1370,11.5750";
constexpr int kLaps = 16;  // the ten passes the test uses, and some missed while the program starts
constexpr double kKmh = 40;
constexpr double kLapSeconds = 334;

struct Place {
    double latitude, longitude;
    double heading;  // the car's, going past
};
// The false source, halfway up the west side (northbound), and a place of
// no lockout halfway down the east side (southbound).
constexpr Place kSource{48.1420, 11.5750, 0};
constexpr Place kElsewhere{48.1420, 11.5850, 180};

// An alert begins this close to a place, and is held until the car is this
// far past it.
constexpr double kAlertWithin = 50;
constexpr double kAlertUntil = 150;

std::vector<std::uint8_t> BandFrame(Band band, int dots) {
    DisplayState s;
    s.Segment = *SegmentsFor('A');
    s.Band[band] = true;
    s.FrontArrow = true;
    for (int i = 0; i < dots; ++i) {
        s.Signal.at(i) = true;
    }
    const auto f = EncodeFrame(s);
    return {f.begin(), f.end()};
}

std::vector<std::uint8_t> KFrame(int dots) {
    return BandFrame(kK, dots);
}

// A row of the program's lockout file.
struct Row {
    long long id = 0;
    std::string band;
    double latitude = 0, longitude = 0;
    int passes = 0, cleanPasses = 0;
    bool locked = false;
    bool operator==(const Row&) const = default;
};

// The rows of the file, read as another program would read them (beside
// the running program, or after it); nothing when it cannot be read.
std::optional<std::vector<Row>> Rows(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    std::optional<std::vector<Row>> rows;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, band, latitude, longitude, passes, clean_passes, locked "
                           "FROM lockouts ORDER BY id",
                           -1, &st, nullptr) == SQLITE_OK) {
        rows.emplace();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            r.id = sqlite3_column_int64(st, 0);
            r.band = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            r.latitude = sqlite3_column_double(st, 2);
            r.longitude = sqlite3_column_double(st, 3);
            r.passes = sqlite3_column_int(st, 4);
            r.cleanPasses = sqlite3_column_int(st, 5);
            r.locked = sqlite3_column_int(st, 6) != 0;
            rows->push_back(r);
        }
        if (rc != SQLITE_DONE) {
            rows.reset();
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

std::string Describe(const std::optional<std::vector<Row>>& rows) {
    if (!rows) {
        return "(the lockout file could not be read)";
    }
    std::string out;
    for (const Row& r : *rows) {
        char line[160];
        std::snprintf(line, sizeof line, "\n  #%lld %s %.5f,%.5f passes %d clean %d %s", r.id,
                      r.band.c_str(), r.latitude, r.longitude, r.passes, r.cleanPasses,
                      r.locked ? "locked" : "candidate");
        out += line;
    }
    return out.empty() ? "(no lockouts)" : out;
}

// The K lockout at `place` in `rows`, if any.
std::optional<Row> KAt(const std::optional<std::vector<Row>>& rows, const Place& place) {
    for (const Row& r : rows.value_or(std::vector<Row>{})) {
        Tpv at;
        at.latitude = r.latitude;
        at.longitude = r.longitude;
        if (r.band == "K" && MetresTo(at, place.latitude, place.longitude) <= 200) {
            return r;
        }
    }
    return std::nullopt;
}

// The last column ("Muted") of each row of an alert list in CSV; a mark
// with a comma in it is quoted, and holds no quote of its own.
std::vector<std::string> MutedColumn(const std::vector<std::string>& lines) {
    std::vector<std::string> marks;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.ends_with('"') && line.size() > 1) {
            const std::size_t open = line.rfind('"', line.size() - 2);
            marks.push_back(line.substr(open + 1, line.size() - open - 2));
        } else {
            marks.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    return marks;
}

// An alert the test gave the program: at which place and when its first
// frame was written (seconds since 1970, as strace -ttt has it).
struct Alert {
    std::string what;
    double begun = 0;
};

class LockoutDrive : public ::testing::Test {
protected:
    void SetUp() override {
        program_.setSetting("AutoMute", "0");  // any pulse is the lockout's
        program_.setSetting("AutoHide", "0");
        program_.setSetting("GpsdAddress", "127.0.0.1:" + std::to_string(port_));
        const fs::path nmea = program_.scratch() / "route.nmea";
        std::string route = kFirstCorner;
        for (int i = 0; i < kLaps; ++i) {
            route += std::string(";") + kLap;
        }
        ASSERT_EQ(std::system((std::string(VELTRA_SIM) + " --fast --out /dev/null --seconds " +
                               std::to_string(static_cast<int>(kLaps * kLapSeconds) + 30) +
                               " --gps-out " + nmea.string() + " --route '" + route +
                               "' --gps-speed " + std::to_string(kKmh) + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
        // Two sentences a fix, a fix every 10 ms or so: a lap in about 4 s.
        gpsd_ = std::make_unique<test::Gpsfake>(port_, QString::fromStdString(nmea.string()), 0.005,
                                                true);
        ASSERT_TRUE(gpsd_->start());
        ASSERT_TRUE(WaitUntil([&] {
            watch_ = std::make_unique<GpsdWatch>(port_);
            return watch_->connected();
        }));
        pty_.feed(Frame(false));
    }

    fs::path lockoutFile() const {
        return program_.scratch() / "data" / "Veltrascope" / "lockouts.sqlite";
    }

    // Starts the program under strace, writing to `trace`, and waits until
    // it reads the detector and watches gpsd. Only ioctl calls stop the
    // program for the tracer, so that tracing adds little to the time the
    // mute takes.
    void start(const fs::path& trace) {
        ASSERT_TRUE(
            program_.start("strace --seccomp-bpf -f -ttt -y -e trace=ioctl -o " + trace.string()));
        ASSERT_TRUE(WaitUntil([&] {
            const std::string pid = std::to_string(program_.programPid());
            return program_.holdsOpen(pty_.device()) &&
                   Shell("ss -Htnp state established '( dport = :" + std::to_string(port_) + " )'")
                           .find("pid=" + pid + ",") != std::string::npos;
        })) << "the program did not connect to gpsd";
    }

    // The car's next pass at `place`, as the test's own gpsd client sees
    // it: the first report within `within` metres, heading its way, once the
    // car has been farther (so never the pass under way).
    std::optional<Tpv> nextPass(const Place& place, double within = kAlertWithin) {
        bool away = false;
        while (auto at = watch_->next()) {
            const double d = MetresTo(*at, place.latitude, place.longitude);
            away = away || d > within;
            if (away && d <= within && Heading(*at, place.heading)) {
                return at;
            }
        }
        return std::nullopt;
    }
    // Waits until the car is `beyond` metres from `place`.
    bool leave(const Place& place, double beyond) {
        while (auto at = watch_->next()) {
            if (MetresTo(*at, place.latitude, place.longitude) > beyond) {
                return true;
            }
        }
        return false;
    }

    // Polls `done` as the car drives on, until it holds or the car is back
    // at `place`: what the program does as the car leaves a place is done
    // before it comes there again.
    bool beforeNextPass(const Place& place, const std::function<bool()>& done) {
        bool away = false;
        while (auto at = watch_->next()) {
            if (done()) {
                return true;
            }
            const double d = MetresTo(*at, place.latitude, place.longitude);
            away = away || d > 250;
            if (away && d <= 250 && Heading(*at, place.heading)) {
                break;
            }
        }
        return done();
    }

    // Begins an alert with `frame` as soon as the car reaches `place`,
    // and ends it once the car is past; false when the drive ended first.
    bool alertAt(const Place& place, const std::vector<std::uint8_t>& frame,
                 const std::string& what, const std::function<void(const Alert&)>& during = {}) {
        if (!nextPass(place)) {
            return false;
        }
        pty_.stopFeeding();
        Alert alert{what, EpochSeconds(system_clock::now())};
        pty_.write(frame);
        pty_.feed(frame);
        alerts_.push_back(alert);
        if (during) {
            during(alert);
        }
        const bool left = leave(place, kAlertUntil);
        pty_.feed(Frame(false));
        return left;
    }

    // The mute pulses in `trace`.
    std::vector<std::pair<double, double>> pulses(const fs::path& trace) const {
        return Pulses(DtrChanges(ReadAll(trace), pty_.device()));
    }

    // Waits for the pulse of `alert` and returns how long after its first
    // frame DTR was raised; nothing when no pulse came.
    std::optional<double> muteLatency(const fs::path& trace, const Alert& alert) const {
        std::optional<double> latency;
        WaitUntil(
            [&] {
                for (const auto& [raised, lowered] : pulses(trace)) {
                    if (raised >= alert.begun - 0.001) {
                        latency = raised - alert.begun;
                        break;
                    }
                }
                return latency.has_value();
            },
            std::chrono::seconds(3));
        return latency;
    }

    // For each pulse in `trace`, the alert it followed and how long after.
    std::vector<std::string> pulsesAfterAlerts(const fs::path& trace) const {
        std::vector<std::string> out;
        for (const auto& [raised, lowered] : pulses(trace)) {
            const Alert* last = nullptr;
            for (const Alert& a : alerts_) {
                if (a.begun <= raised + 0.001) {
                    last = &a;
                }
            }
            char line[200];
            std::snprintf(line, sizeof line, "%.3f s after %s", last ? raised - last->begun : 0.0,
                          last ? last->what.c_str() : "no alert");
            out.emplace_back(line);
        }
        return out;
    }

    const int port_ = test::FreePort();
    DetectorPty pty_;
    Program program_{pty_.device()};
    std::unique_ptr<test::Gpsfake> gpsd_;
    std::unique_ptr<GpsdWatch> watch_;
    std::vector<Alert> alerts_;
};

// One drive carries every case, in the order a driver meets them: three
// passes learn the source and sound, the fourth is muted at once; a new
// place sounds; the program is killed and started again and the source
// still mutes; a strong alert there sounds; three passes without the
// source undo the lockout, and the next alert there sounds again.
TEST_F(LockoutDrive, LearnsMutesSurvivesAKillAndUnlearns) {
    const fs::path firstTrace = program_.scratch() / "first.trace";
    const fs::path secondTrace = program_.scratch() / "second.trace";
    start(firstTrace);

    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(alertAt(kSource, KFrame(3), "learning pass " + std::to_string(pass)))
            << "the drive ended before learning pass " << pass;
    }
    std::optional<std::vector<Row>> rows;
    ASSERT_TRUE(beforeNextPass(kSource,
                               [&] {
                                   rows = Rows(lockoutFile());
                                   const auto k = KAt(rows, kSource);
                                   return k && k->locked;
                               }))
        << "learning: three passes at the source made no lockout:" << Describe(rows);
    const Row learned = *KAt(rows, kSource);

    // Pass 4: muted at once.
    ASSERT_TRUE(alertAt(kSource, KFrame(3), "pass 4 at the locked place", [&](const Alert& a) {
        const auto latency = muteLatency(firstTrace, a);
        ASSERT_TRUE(latency) << "muting: pass 4 at the locked place was not muted";
        std::printf("pass 4: DTR raised %.1f ms after the alert's first frame\n", *latency * 1000);
        EXPECT_LE(*latency, 0.050) << "muting: the pulse came too late";
    }));
    ASSERT_TRUE(alertAt(kElsewhere, KFrame(3), "the alert at a new place"));

    // Killed mid-drive, and started again.
    rows = Rows(lockoutFile());
    ASSERT_TRUE(rows);
    const std::vector<Row> beforeKill = *rows;
    ASSERT_EQ(kill(program_.programPid(), SIGKILL), 0);
    ASSERT_NE(program_.wait(), -1);
    {
        const auto after = pulsesAfterAlerts(firstTrace);
        ASSERT_EQ(after.size(), 1u)
            << "learning, muting and a new place: only pass 4 may be muted, but these pulses came: "
            << ::testing::PrintToString(after);
    }
    // The file as the killed program left it, and as the program reads it
    // again.
    rows = Rows(lockoutFile());
    EXPECT_EQ(rows, std::optional(beforeKill))
        << "after kill -9: the file holds other lockouts than before:" << Describe(rows)
        << "\nbefore:" << Describe(beforeKill);
    start(secondTrace);
    rows = Rows(lockoutFile());
    EXPECT_EQ(rows, std::optional(beforeKill))
        << "after kill -9 and a restart: the lockouts differ from those before:" << Describe(rows)
        << "\nbefore:" << Describe(beforeKill);

    ASSERT_TRUE(
        alertAt(kSource, KFrame(3), "the first pass after the restart", [&](const Alert& a) {
            const auto latency = muteLatency(secondTrace, a);
            ASSERT_TRUE(latency) << "after kill -9 and a restart the locked place no longer "
                                    "mutes";
            std::printf("after the restart: DTR raised %.1f ms after the alert's first frame\n",
                        *latency * 1000);
            EXPECT_LE(*latency, 0.050) << "after kill -9: the pulse came too late";
        }));
    ASSERT_TRUE(alertAt(kSource, KFrame(7), "the strong alert at the locked place"));

    // Three passes with the detector heard and no K (seen from farther off
    // than an alert is begun, so that a test held up for a moment misses
    // none of them).
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(nextPass(kSource, 150) && leave(kSource, 250))
            << "the drive ended before clean pass " << pass;
    }
    EXPECT_TRUE(beforeNextPass(kSource,
                               [&] {
                                   rows = Rows(lockoutFile());
                                   return rows && !KAt(rows, kSource);
                               }))
        << "unlearning: three clean passes left the lockout in the file:" << Describe(rows);
    ASSERT_TRUE(alertAt(kSource, KFrame(3), "the pass after the clean ones"));

    ASSERT_TRUE(program_.close());
    ASSERT_EQ(program_.wait(), 0);
    {
        const auto after = pulsesAfterAlerts(secondTrace);
        ASSERT_EQ(after.size(), 1u)
            << "a strong alert, and unlearning: only the first pass after the restart may be "
               "muted, but these pulses came: "
            << ::testing::PrintToString(after);
    }
    // The alert after the clean passes began a new candidate there.
    rows = Rows(lockoutFile());
    const auto k = KAt(rows, kSource);
    ASSERT_TRUE(k) << Describe(rows);
    EXPECT_NE(k->id, learned.id) << "unlearning: the unlearned lockout came back:"
                                 << Describe(rows);
    EXPECT_FALSE(k->locked) << "unlearning:" << Describe(rows);
    EXPECT_EQ(k->passes, 1) << "unlearning:" << Describe(rows);
    std::printf("reports without an error estimate: %d\n", watch_->withoutError());

    // The alert lists of the two drives (before the kill, after the
    // restart) mark the muted alerts, and only those.
    const std::vector<fs::path> drives = FilesIn(program_.drivesDir());
    ASSERT_EQ(drives.size(), 2u);
    const std::vector<std::vector<std::string>> expected = {
        {"", "", "", "locked out", ""},  // three learning passes, pass 4, a new place
        {"locked out", "", ""},          // after the restart, the strong one, after unlearning
    };
    for (std::size_t d = 0; d < drives.size(); ++d) {
        const std::vector<std::string> lines =
            Lines(Shell(std::string(VELTRA_DECODE) + " --alerts --csv " + drives[d].string()));
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].ends_with(",Muted") || lines[0].ends_with(",Muted\r"))
            << "the alert list: " << lines[0];
        std::vector<std::string> marks = MutedColumn(lines);
        // The kill may take the drive's last second with it (its bytes wait
        // for the next whole-second write): the alert at the new place,
        // just before it, may be missing from the first drive.
        if (d == 0 && marks.size() == expected[d].size() - 1) {
            marks.emplace_back();
        }
        EXPECT_EQ(marks, expected[d]) << "the alert list of drive " << d + 1 << ":\n"
                                      << ::testing::PrintToString(lines);
    }
}

// Below "MuteBelowSpeed" (in the user's unit) an alert is muted at once,
// wherever it is, unless it is Ka or laser; the alert list says why.
TEST_F(LockoutDrive, BelowTheSetSpeedAlertsButKaAndLaserAreMutedAtOnce) {
    program_.setSetting("SpeedUnit", "km/h");
    program_.setSetting("MuteBelowSpeed", "50");  // the car drives at 40
    const fs::path trace = program_.scratch() / "slow.trace";
    start(trace);
    ASSERT_TRUE(alertAt(kSource, KFrame(3), "a K alert at 40 km/h", [&](const Alert& a) {
        const auto latency = muteLatency(trace, a);
        ASSERT_TRUE(latency) << "a K alert below the set speed was not muted";
        std::printf("slow K: DTR raised %.1f ms after the alert's first frame\n", *latency * 1000);
        EXPECT_LE(*latency, 0.050) << "the pulse came too late";
    }));
    ASSERT_TRUE(alertAt(kElsewhere, BandFrame(kKa, 3), "a Ka alert at 40 km/h"));
    ASSERT_TRUE(alertAt(kSource, BandFrame(kLaser, 8), "a laser alert at 40 km/h"));
    ASSERT_TRUE(alertAt(kElsewhere, BandFrame(kX, 2), "an X alert at 40 km/h"));
    ASSERT_TRUE(program_.close());
    ASSERT_EQ(program_.wait(), 0);
    EXPECT_EQ(pulsesAfterAlerts(trace).size(), 2u)
        << "only the K and X alerts may be muted: "
        << ::testing::PrintToString(pulsesAfterAlerts(trace));

    const std::vector<fs::path> drives = FilesIn(program_.drivesDir());
    ASSERT_EQ(drives.size(), 1u);
    const std::vector<std::string> lines =
        Lines(Shell(std::string(VELTRA_DECODE) + " --alerts --csv " + drives[0].string()));
    EXPECT_EQ(MutedColumn(lines), (std::vector<std::string>{"muted, slow", "", "", "muted, slow"}))
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace veltra::e2e
