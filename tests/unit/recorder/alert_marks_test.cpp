// What the program did about an alert, kept beside its drive and shown in
// the alert list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorder/alert_marks.h"
#include "recorder/drive_alerts.h"

namespace veltra::recorder {
namespace {

// The file is the program's own, but a user may edit it, and a kill may
// tear its last line: only whole, sound lines count.
TEST(AlertMarks, OnlyWholeSoundLinesAreRead) {
    const std::string good = EncodeMarkLine({1440, "locked out"}) +
                             EncodeMarkLine({1440, "locked out, then K"}) +
                             EncodeMarkLine({9000, "muted, slow"});
    EXPECT_EQ(good, "1440 locked out\n1440 locked out, then K\n9000 muted, slow\n");
    EXPECT_EQ(DecodeMarks(good),
              (std::vector<AlertMark>{
                  {1440, "locked out"}, {1440, "locked out, then K"}, {9000, "muted, slow"}}));
    const std::string bad =
        "x12 locked out\n"                      // no number
        "12\n"                                  // no mark
        "12 \n"                                 // an empty one
        "-5 locked out\n"                       // no offset of a drive
        "99999999999999999999999 locked out\n"  // out of range
        "12 bell\a\n" +                         // a control character
        std::string(300, '7') +
        " locked out\n" + "12 " + std::string(300, 'x') + "\n";
    EXPECT_TRUE(DecodeMarks(bad).empty());
    EXPECT_EQ(DecodeMarks(good + "2000 locked o"),  // torn by a kill
              DecodeMarks(good));
    // Written marks never break a line, whatever their text.
    EXPECT_EQ(EncodeMarkLine({7, "a\nb\rc"}), "7 a b c\n");
    EXPECT_TRUE(ReadMarksFile("/nonexistent/x.vsmarks").empty());
    EXPECT_EQ(MarksPathFor("/d/2024-05-01_14-03-22.vsdrive"), "/d/2024-05-01_14-03-22.vsmarks");
    EXPECT_EQ(MarksPathFor("/d/capture.raw"), "/d/capture.raw.vsmarks");
}

// The program writes a mark when the bytes that began its alert are the
// newest it has: the mark belongs to the alert that had begun last.
TEST(AlertMarks, EachMarkGoesToTheAlertBegunLastAndTheLastMarkHolds) {
    std::vector<DriveAlert> alerts(3);
    alerts[0].startAt = 1000;
    alerts[1].startAt = 5000;
    alerts[2].startAt = 9000;
    MarkAlerts(alerts, {{500, "before any alert"},
                        {1024, "locked out"},
                        {5050, "locked out"},
                        {5075, "locked out, then X"}});
    EXPECT_EQ(alerts[0].mark, "locked out");
    EXPECT_EQ(alerts[1].mark, "locked out, then X");
    EXPECT_EQ(alerts[2].mark, "");
}

// The "Muted" column comes last, after the places, and only when a mark
// is there: lists of drives without marks read as they always have.
TEST(AlertMarks, TableAndCsvCarryTheMutedColumnLastOnlyWithMarks) {
    std::vector<DriveAlert> alerts(2);
    alerts[0].startAt = 720;
    alerts[0].endAt = 1440;
    alerts[0].bands[kK] = true;
    alerts[1].startAt = 2160;
    alerts[1].endAt = 2880;
    alerts[1].bands[kX] = true;
    gps::Fix at;
    at.latitude = 48.137;
    at.longitude = 11.575;
    alerts[1].startFix = at;
    const auto plain = DescribeAlerts(alerts, std::nullopt, 3000);
    EXPECT_EQ(AlertCsv(plain).find("Muted"), std::string::npos);
    EXPECT_EQ(AlertTable(plain).find("Muted"), std::string::npos);

    alerts[0].mark = "locked out, then X";
    const auto rows = DescribeAlerts(alerts, std::nullopt, 3000);
    const std::string csv = AlertCsv(rows);
    EXPECT_NE(csv.find("Heading (degrees),Muted\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",,,,,\"locked out, then X\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("11.575000,,,\r\n"), std::string::npos) << "an unmarked row ends empty";
    const std::string table = AlertTable(rows);
    EXPECT_NE(table.find("Heading  Muted\n"), std::string::npos) << table;
    EXPECT_NE(table.find("-        locked out, then X\n"), std::string::npos) << table;
    EXPECT_NE(table.find("11.575000         -  -        -\n"), std::string::npos) << table;
}

}  // namespace
}  // namespace veltra::recorder
