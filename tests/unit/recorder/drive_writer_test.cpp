// The recording thread: what is handed over reaches the disk unchanged, and
// a drive that cannot be written is told once.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "gps/track_file.h"
#include "recorder/alert_marks.h"
#include "recorder/drive_writer.h"

namespace veltra::recorder {
namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    return dir;
}

struct Told {
    void operator()(const std::string& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

TEST(DriveWriter, WritesEveryByteOfEachDriveToItsOwnFile) {
    const auto dir = FreshDir("writer_bytes");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    const DriveStart start{2024, 5, 1, 14, 3, 22, 0};
    std::vector<std::uint8_t> sent;
    writer.Begin(start, 1 << 30);
    for (int i = 0; i < 5000; ++i) {
        const std::uint8_t chunk[3] = {static_cast<std::uint8_t>(i), 0xFE,
                                       static_cast<std::uint8_t>(i >> 8)};
        writer.Append(chunk);
        sent.insert(sent.end(), chunk, chunk + 3);
    }
    writer.Flush();
    EXPECT_EQ(writer.currentPath(), dir / "2024-05-01_14-03-22.vsdrive");
    EXPECT_EQ(writer.currentBytes(), sent.size());
    // A second connection in the same second gets a file of its own.
    writer.Begin(start, 1 << 30);
    const std::uint8_t more[2] = {1, 2};
    writer.Append(more);
    writer.End();
    writer.Append(more);  // after the end: not recorded
    writer.Flush();
    EXPECT_EQ(ReadAll(dir / "2024-05-01_14-03-22.vsdrive"), sent);
    EXPECT_EQ(ReadAll(dir / "2024-05-01_14-03-22_1.vsdrive"), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(told.all().empty());
}

// Fixes become the drive's track beside it, each kept with the drive bytes
// received before it, at most about one a second; the drive itself stays
// exactly its bytes.
TEST(DriveWriter, KeepsTheTrackBesideTheDriveAndTheDriveUnchanged) {
    const auto dir = FreshDir("writer_track");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 14, 3, 22, 0}, 1 << 30);
    std::vector<std::uint8_t> sent;
    std::vector<gps::TrackPoint> offered;
    for (int tenth = 0; tenth < 50; ++tenth) {
        const std::vector<std::uint8_t> chunk(72, std::uint8_t(tenth));
        writer.Append(chunk);
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        gps::Fix fix;
        fix.mode = gps::FixMode::ThreeD;
        fix.time = 1700000000 + tenth / 10.0;
        fix.latitude = 52 + tenth * 1e-5;
        fix.longitude = 6;
        writer.AppendFix(fix);  // a 10 Hz receiver
        offered.push_back({sent.size(), fix});
    }
    writer.End();
    writer.Flush();
    EXPECT_EQ(ReadAll(dir / "2024-05-01_14-03-22.vsdrive"), sent);
    const auto track = gps::ReadTrackFile((dir / "2024-05-01_14-03-22.vstrack").string());
    // Five seconds of a 10 Hz receiver: a point each second of its clock.
    ASSERT_EQ(track.size(), 5u);
    for (std::size_t i = 0; i < track.size(); ++i) {
        EXPECT_EQ(track[i].at, offered[i * 10].at);
        const auto& o = offered[track[i].at / 72 - 1];
        EXPECT_EQ(o.at, track[i].at);
        EXPECT_NEAR(track[i].fix.latitude, o.fix.latitude, 1e-7);
        EXPECT_NEAR(track[i].fix.time, o.fix.time, 1e-3);
    }
    writer.AppendFix(gps::Fix{});  // no drive: nowhere to go
    writer.Flush();
    EXPECT_TRUE(told.all().empty());
}

// gpsd's first reports of a session often carry a position but no time yet;
// the drive's first points may be those. The points after them keep their
// times all the same.
TEST(DriveWriter, AFirstFixWithoutATimeLeavesTheLaterPointsTheirs) {
    const auto dir = FreshDir("writer_untimed");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 14, 3, 22, 0}, 1 << 30);
    const std::vector<std::uint8_t> second(720, 0x11);
    gps::Fix fix;
    fix.mode = gps::FixMode::ThreeD;
    fix.latitude = -37.78;
    fix.longitude = 175.31;
    for (const double time : {0.0, 0.0, 1419995239.0, 1419995240.0}) {
        writer.Append(second);
        fix.time = time;
        writer.AppendFix(fix);
    }
    writer.End();
    writer.Flush();
    const auto track = gps::ReadTrackFile((dir / "2024-05-01_14-03-22.vstrack").string());
    ASSERT_EQ(track.size(), 4u);
    EXPECT_EQ(track[0].fix.time, 0);
    EXPECT_EQ(track[1].fix.time, 0);
    EXPECT_NEAR(track[2].fix.time, 1419995239.0, 1e-3);
    EXPECT_NEAR(track[3].fix.time, 1419995240.0, 1e-3);
    EXPECT_EQ(track[3].at, 4u * 720);
    EXPECT_TRUE(told.all().empty());
}

// Counts the opens of one file in a folder, as the kernel reports them.
class OpenCounter {
public:
    explicit OpenCounter(const std::filesystem::path& dir)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, dir.c_str(), IN_OPEN), 0);
    }
    ~OpenCounter() { close(fd_); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens of `name` since the last call; the kernel queues each one
    // as the open returns, so whatever a flush waited for is there.
    int take(const std::string& name) {
        alignas(inotify_event) char buffer[4096];
        int opens = 0;
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                opens += e->len > 0 && name == e->name ? 1 : 0;
                at += sizeof(inotify_event) + e->len;
            }
        }
        return opens;
    }

private:
    int fd_;
};

// A fix arriving between two reads goes to the track, a file of its own:
// the bytes of the tick still reach the drive in one open, not one a piece.
TEST(DriveWriter, AFixBetweenTwoReadsLeavesTheTicksBytesOneWrite) {
    const auto dir = FreshDir("writer_one_open");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 14, 3, 22, 0}, 1 << 30);
    writer.Flush();  // the drive is created; count from here
    OpenCounter opens(dir);
    const std::string drive = "2024-05-01_14-03-22.vsdrive";
    std::vector<std::uint8_t> sent;
    for (int second = 0; second < 3; ++second) {
        for (int read = 0; read < 4; ++read) {
            const std::vector<std::uint8_t> chunk(180, std::uint8_t(second * 4 + read));
            writer.Append(chunk);
            sent.insert(sent.end(), chunk.begin(), chunk.end());
            gps::Fix fix;
            fix.time = 1700000000 + second + read * 0.25;  // a 4 Hz receiver
            fix.latitude = 52;
            writer.AppendFix(fix);
        }
        writer.Flush();  // the tick, waited for
        EXPECT_EQ(opens.take(drive), 1) << "second " << second;
    }
    writer.End();
    writer.Flush();
    EXPECT_EQ(ReadAll(dir / drive), sent);
    const auto track = gps::ReadTrackFile((dir / "2024-05-01_14-03-22.vstrack").string());
    ASSERT_EQ(track.size(), 3u);
    for (std::size_t i = 0; i < track.size(); ++i) {
        EXPECT_EQ(track[i].at, (i * 4 + 1) * 180) << "kept with the bytes before it";
    }
    EXPECT_TRUE(told.all().empty());
}

// Bytes wait for the program's tick, not for a timer of the writer's own;
// the tick has them written without waiting for the disk.
TEST(DriveWriter, TheTickHasTheBytesWrittenWithoutAFlush) {
    const auto dir = FreshDir("writer_tick");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 14, 3, 22, 0}, 1 << 30);
    writer.Flush();  // the drive is open, and the thread asleep again
    const std::uint8_t bytes[3] = {0xFE, 1, 2};
    writer.Append(bytes);
    writer.WriteSoon();
    const auto file = dir / "2024-05-01_14-03-22.vsdrive";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code ec;
    while (std::filesystem::file_size(file, ec) != 3 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadAll(file), (std::vector<std::uint8_t>{0xFE, 1, 2}));
    EXPECT_TRUE(told.all().empty());
}

// A mark reaches the disk without waiting for the tick (the program may be
// killed before it), and marks left by a drive of the same name that is
// gone are no part of the new one.
TEST(DriveWriter, MarksGoBesideTheDriveAtOnce) {
    const auto dir = FreshDir("writer_marks");
    std::filesystem::create_directories(dir);
    const auto marks = dir / "2024-05-01_14-03-22.vsmarks";
    std::ofstream(marks) << "5 left behind\n";
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.AppendMark(1, "before any drive");
    writer.Begin({2024, 5, 1, 14, 3, 22, 0}, 1 << 30);
    const std::vector<std::uint8_t> chunk(100, 0x11);
    writer.Append(chunk);
    writer.AppendMark(100, "locked out");
    writer.AppendMark(100, "locked out, then X");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadMarksFile(marks.string()).size() < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadMarksFile(marks.string()),
              (std::vector<AlertMark>{{100, "locked out"}, {100, "locked out, then X"}}));
    writer.End();
    writer.AppendMark(100, "after the end");
    writer.Flush();
    EXPECT_EQ(ReadMarksFile(marks.string()).size(), 2u);
    EXPECT_TRUE(told.all().empty());
}

TEST(DriveWriter, StartingADriveKeepsTheFolderWithinItsLimit) {
    const auto dir = FreshDir("writer_limit");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "2024-05-01_10-00-00.vsdrive") << std::string(600, 'a');
    std::ofstream(dir / "2024-05-01_11-00-00.vsdrive") << std::string(600, 'b');
    DriveWriter writer(dir, {});
    writer.Begin({2024, 5, 1, 12, 0, 0, 0}, 1000);
    writer.Flush();
    EXPECT_FALSE(std::filesystem::exists(dir / "2024-05-01_10-00-00.vsdrive"));
    EXPECT_TRUE(std::filesystem::exists(dir / "2024-05-01_11-00-00.vsdrive"));
    EXPECT_TRUE(std::filesystem::exists(dir / "2024-05-01_12-00-00.vsdrive"));
}

// A small write waits in the C library until the file is closed, so a full
// disk shows only at the close: the message still names the full disk.
TEST(DriveWriter, AFullDiskIsToldWithItsReason) {
    const auto dir = FreshDir("writer_full");
    Told told;
    DriveWriter writer(dir, [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 12, 0, 0, 0}, 1 << 30);
    writer.Flush();
    // /dev/full takes the open and refuses every byte, as a full disk does.
    const auto drive = dir / "2024-05-01_12-00-00.vsdrive";
    std::filesystem::remove(drive);
    std::filesystem::create_symlink("/dev/full", drive);
    const std::vector<std::uint8_t> second(720, 0x11);
    writer.Append(second);
    writer.Flush();
    ASSERT_EQ(told.all().size(), 1u);
    EXPECT_EQ(told.all()[0], "cannot write \"" + drive.string() + "\": " + std::strerror(ENOSPC));
}

TEST(DriveWriter, AnUnwritableFolderIsToldOnceAndAppendNeverWaits) {
    const auto base = FreshDir("writer_unwritable");
    std::filesystem::create_directories(base);
    std::ofstream(base / "file") << "x";  // a folder below a file cannot exist
    Told told;
    DriveWriter writer(base / "file" / "drives", [&](const std::string& m) { told(m); });
    writer.Begin({2024, 5, 1, 12, 0, 0, 0}, 1000);
    const std::vector<std::uint8_t> chunk(1000, 0x11);
    for (int i = 0; i < 100; ++i) {
        writer.Append(chunk);
    }
    writer.Flush();
    ASSERT_EQ(told.all().size(), 1u);
    EXPECT_NE(told.all()[0].find("cannot create the folder"), std::string::npos);
    // The next drive is told again, once.
    writer.Begin({2024, 5, 1, 12, 0, 1, 0}, 1000);
    writer.Append(chunk);
    writer.Flush();
    EXPECT_EQ(told.all().size(), 2u);
}

}  // namespace
}  // namespace veltra::recorder
