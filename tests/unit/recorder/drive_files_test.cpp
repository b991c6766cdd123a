// Naming of drives and keeping the folder within its limit.

#include <gtest/gtest.h>

#include <fstream>

#include "recorder/drive_name.h"
#include "recorder/drive_rotation.h"

namespace veltra::recorder {
namespace {

// Serial 0 is written with no suffix and serial 2 as "_2"; parsing each name gives back the same
// start, and two drives begun in the same second order by their serial.
TEST(DriveName, RoundTripsAndOrdersBySerial) {
    const DriveStart first{2024, 5, 1, 14, 3, 22, 0};
    const DriveStart second{2024, 5, 1, 14, 3, 22, 2};
    EXPECT_EQ(DriveFileName(first), "2024-05-01_14-03-22.vsdrive");
    EXPECT_EQ(DriveFileName(second), "2024-05-01_14-03-22_2.vsdrive");
    EXPECT_EQ(ParseDriveFileName(DriveFileName(first)), first);
    EXPECT_EQ(ParseDriveFileName(DriveFileName(second)), second);
    EXPECT_LT(first, second);
}

// Each name breaks one rule: the extension, a month of 13, an hour of 24, a space for the
// underscore, an empty or non-digit serial, a serial of 0 (which is only ever written as no
// suffix), or a one-digit second.
TEST(DriveName, RefusesNamesItDidNotMake) {
    for (const char* name :
         {"", "notes.txt", "2024-05-01_14-03-22.txt", "2024-13-01_14-03-22.vsdrive",
          "2024-05-01_24-03-22.vsdrive", "2024-05-01 14-03-22.vsdrive",
          "2024-05-01_14-03-22_.vsdrive", "2024-05-01_14-03-22_x.vsdrive",
          "2024-05-01_14-03-22_0.vsdrive", "2024-05-01_14-03-2.vsdrive"}) {
        EXPECT_FALSE(ParseDriveFileName(name)) << name;
    }
}

// A second holds 720 bytes, so byte 720 * 9 + 719 is still in second 9 (23:59:59), and byte 720 *
// 15 is 15 s after 23:59:50, which is 00:00:05 on the next day.
TEST(DriveName, TimeOfDayAtAByteWrapsPastMidnight) {
    const DriveStart late{2024, 5, 1, 23, 59, 50, 0};
    EXPECT_EQ(TimeAtByte(0, late), "23:59:50");
    EXPECT_EQ(TimeAtByte(720 * 9 + 719, late), "23:59:59");
    EXPECT_EQ(TimeAtByte(720 * 15, late), "00:00:05");
    // A renamed recording still gives times into the drive.
    EXPECT_EQ(TimeAtByte(720 * 3661, std::nullopt), "+1:01:01");
}

// The four drives total 400, so a limit of 400 deletes nothing; the 5000 bytes of the video are
// not counted. With 250, age comes from the names, not list order: deleting 05-01 leaves 300, and
// deleting 05-01_2 leaves 200, which fits.
TEST(DriveRotation, DeletesOldestFirstUntilTheRestFits) {
    const std::vector<DriveFile> drives = {
        {"2024-05-02_08-00-00.vsdrive", 100},
        {"2024-05-01_14-03-22_2.vsdrive", 100},  // after the one without serial
        {"2024-05-01_14-03-22.vsdrive", 100},
        {"holiday.mp4", 5000},  // not ours: neither counted nor deleted
        {"2024-05-03_09-00-00.vsdrive", 100},
    };
    EXPECT_EQ(DrivesToDelete(drives, 400, ""), std::vector<std::string>{});
    EXPECT_EQ(
        DrivesToDelete(drives, 250, "2024-05-03_09-00-00.vsdrive"),
        (std::vector<std::string>{"2024-05-01_14-03-22.vsdrive", "2024-05-01_14-03-22_2.vsdrive"}));
}

// The 920 bytes go to 910 and then to 900, still over 100, but only the drive in progress is left,
// and it stays.
TEST(DriveRotation, NeverDeletesTheDriveInProgress) {
    const std::vector<DriveFile> drives = {
        {"2024-05-01_10-00-00.vsdrive", 900},  // in progress and alone over the limit
        {"2024-05-01_09-00-00.vsdrive", 10},
        {"2024-05-01_11-00-00.vsdrive", 10},
    };
    EXPECT_EQ(
        DrivesToDelete(drives, 100, "2024-05-01_10-00-00.vsdrive"),
        (std::vector<std::string>{"2024-05-01_09-00-00.vsdrive", "2024-05-01_11-00-00.vsdrive"}));
}

// The three drives make 900 against 700; deleting the oldest leaves 600, so the second one stays,
// and the text file counts for nothing.
TEST(DriveRotation, OnDiskRemovesOnlyWhatMustGo) {
    // The temp folder is shared, so it is emptied first to keep stray files out of the count.
    const auto dir = std::filesystem::path(testing::TempDir()) / "rotation_on_disk";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto make = [&](const std::string& name, std::size_t bytes) {
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 'x');
    };
    make("2024-05-01_10-00-00.vsdrive", 300);
    make("2024-05-01_11-00-00.vsdrive", 300);
    make("2024-05-01_12-00-00.vsdrive", 300);
    make("readme.txt", 10000);
    const RotationResult r = RotateDrives(dir, 700, "2024-05-01_12-00-00.vsdrive");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.deleted, std::vector<std::string>{"2024-05-01_10-00-00.vsdrive"});
    EXPECT_FALSE(std::filesystem::exists(dir / "2024-05-01_10-00-00.vsdrive"));
    EXPECT_TRUE(std::filesystem::exists(dir / "2024-05-01_11-00-00.vsdrive"));
    EXPECT_TRUE(std::filesystem::exists(dir / "readme.txt"));
    // A folder that is not there holds nothing to delete.
    EXPECT_TRUE(RotateDrives(dir / "missing", 0, "").deleted.empty());
}

// A drive's track and marks count in the limit and go with their drive; a
// track of its own (its drive gone) is left alone.
TEST(DriveRotation, ATrackCountsWithItsDriveAndGoesWithIt) {
    // Drive 10-00 with its track and marks is 500 and drive 11-00 with its track is 450, so 950 is
    // over 900; deleting 10-00 leaves 450. The result lists only the drive, though its track and
    // marks go too.
    const auto dir = std::filesystem::path(testing::TempDir()) / "rotation_tracks";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto make = [&](const std::string& name, std::size_t bytes) {
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 'x');
    };
    make("2024-05-01_10-00-00.vsdrive", 300);
    make("2024-05-01_10-00-00.vstrack", 150);
    make("2024-05-01_10-00-00.vsmarks", 50);
    make("2024-05-01_11-00-00.vsdrive", 300);
    make("2024-05-01_11-00-00.vstrack", 150);
    // A track with no drive of its own is neither counted nor deleted, however large.
    make("2024-04-01_11-00-00.vstrack", 5000);
    // Drives and tracks (900) would fit in 900; with the marks (950) not.
    const RotationResult r = RotateDrives(dir, 900, "2024-05-01_11-00-00.vsdrive");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.deleted, std::vector<std::string>{"2024-05-01_10-00-00.vsdrive"});
    EXPECT_FALSE(std::filesystem::exists(dir / "2024-05-01_10-00-00.vstrack"));
    EXPECT_FALSE(std::filesystem::exists(dir / "2024-05-01_10-00-00.vsmarks"));
    EXPECT_TRUE(std::filesystem::exists(dir / "2024-05-01_11-00-00.vstrack"));
    EXPECT_TRUE(std::filesystem::exists(dir / "2024-04-01_11-00-00.vstrack"));
}

}  // namespace
}  // namespace veltra::recorder
