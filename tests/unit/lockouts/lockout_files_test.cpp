// Lockouts through CSV and GPX: what we write comes back exactly, and
// files from elsewhere give what they hold and no more.

#include <gtest/gtest.h>

#include "lockouts/lockout_files.h"

namespace veltra::lockouts {
namespace {

// One learned lockout with heading, passes and times, and one user lockout with none of them, so
// the round trip covers both filled and empty optional fields.
std::vector<Lockout> Samples() {
    Lockout a;
    a.band = kK;
    a.place = {48.137154, 11.576124};
    a.heading = 274;
    a.origin = Origin::Learned;
    a.passes = 4;
    a.firstSeen = 1800000000;
    a.lastSeen = 1800086400;
    a.locked = true;
    Lockout b;
    b.band = kKa;
    b.place = {-33.868820, 151.209296};
    b.origin = Origin::User;
    b.locked = true;
    return {a, b};
}

// ImportAny picks the format from the text itself. Each export must read back without error or
// skipped rows. The CSV text itself is pinned: six decimals for coordinates, empty fields for a
// missing heading or time, and lower-case origins.
TEST(LockoutFilesTest, WhatWeWriteReadsBackTheSame) {
    for (bool gpx : {false, true}) {
        SCOPED_TRACE(gpx ? "GPX" : "CSV");
        const auto text = gpx ? ExportGpx(Samples()) : ExportCsv(Samples());
        const Imported back = ImportAny(text);
        EXPECT_TRUE(back.error.empty());
        EXPECT_EQ(back.skipped, 0);
        EXPECT_EQ(back.lockouts, Samples());
    }
    EXPECT_EQ(ExportCsv(Samples()),
              "band,latitude,longitude,heading,origin,passes,first_seen,last_seen\n"
              "K,48.137154,11.576124,274,learned,4,2027-01-15T08:00:00Z,2027-01-16T08:00:00Z\n"
              "Ka,-33.868820,151.209296,,user,0,,\n");
}

// Columns are found by their header names, in any order, with ';' as separator; quoted fields may
// hold the separator and doubled quotes. Three rows are skipped: the decimal comma, the laser and
// longitude 200. The blank line counts as neither. The row without a band yields two lockouts, K
// then X, and -90 becomes heading 270. A header without coordinate columns is an error.
TEST(LockoutFilesTest, AForeignCsvIsReadByItsHeader) {
    const Imported in = ImportCsv(
        "\xEF\xBB\xBFName;Lng;Lat;Course;Band\r\n"
        "\"Door; the pharmacy\";11,5;48.1;90;x\r\n"  // decimal comma: skipped
        "\"Door \"\"A\"\"\";11.5;48.1;90;x\r\n"
        "Sign;11.6;48.2;;\r\n"       // no band: K and X
        "Gun;11.7;48.3;0;Laser\r\n"  // laser never
        "Far;200;48.3;0;K\r\n"       // not on earth
        "\r\n"
        "Odd;11.8;48.4;-90;KA\r\n");
    EXPECT_TRUE(in.error.empty());
    EXPECT_EQ(in.skipped, 3);
    ASSERT_EQ(in.lockouts.size(), 4u);
    EXPECT_EQ(in.lockouts[0].band, kX);
    EXPECT_EQ(in.lockouts[0].place, (Place{48.1, 11.5}));
    EXPECT_EQ(in.lockouts[0].heading, 90);
    EXPECT_EQ(in.lockouts[0].origin, Origin::User);
    EXPECT_TRUE(in.lockouts[0].locked);
    EXPECT_EQ(in.lockouts[1].band, kK);
    EXPECT_EQ(in.lockouts[2].band, kX);
    EXPECT_FALSE(in.lockouts[2].heading);
    EXPECT_EQ(in.lockouts[3].band, kKa);
    EXPECT_EQ(in.lockouts[3].heading, 270);
    EXPECT_FALSE(ImportCsv("name,value\nx,1\n").error.empty());
}

// Only wpt elements are read, so the trkpt is ignored. Attributes may come in either order and
// either quote style. The name sets the band, and a nameless waypoint yields K and X. A
// non-numeric or missing lat skips the waypoint, giving 2 skipped, and text that is not GPX is an
// error.
TEST(LockoutFilesTest, AForeignGpxGivesItsWaypointsAndNothingElse) {
    const Imported in = ImportAny(
        "<?xml version='1.0'?>\n<gpx version='1.0'>\n"
        "<trk><trkpt lat='1' lon='2'/></trk>\n"
        "<wpt lon='11.5' lat='48.1'><name>X door &amp; sign</name><course>45</course></wpt>\n"
        "<wpt lat=\"48.2\" lon=\"11.6\"/>\n"
        "<wpt lat=\"north\" lon=\"11.6\"><name>K</name></wpt>\n"
        "<wpt xlat=\"1\" lon=\"2\"></wpt>\n"
        "</gpx>\n");
    EXPECT_TRUE(in.error.empty());
    EXPECT_EQ(in.skipped, 2);
    ASSERT_EQ(in.lockouts.size(), 3u);
    EXPECT_EQ(in.lockouts[0].band, kX);
    EXPECT_EQ(in.lockouts[0].heading, 45);
    EXPECT_EQ(in.lockouts[0].place, (Place{48.1, 11.5}));
    EXPECT_EQ(in.lockouts[1].band, kK);
    EXPECT_EQ(in.lockouts[2].band, kX);
    EXPECT_FALSE(ImportGpx("<html></html>").error.empty());
}

// An imported lockout may be unlearned only when the file says so: a
// foreign description that merely holds the word is the user's own.
TEST(LockoutFilesTest, OnlyAnOriginOfLearnedImportsAsLearned) {
    // The first two descriptions contain the word but import as User; only the third imports as
    // Learned.
    const Imported in = ImportGpx(
        "<gpx>\n"
        "<wpt lat='48.1' lon='11.5'><name>K door</name>"
        "<desc>a door a friend learned of</desc></wpt>\n"
        "<wpt lat='48.2' lon='11.5'><name>K sign</name><desc>unlearned, Learned</desc></wpt>\n"
        "<wpt lat='48.3' lon='11.5'><name>K</name><desc>passes 3, learned</desc></wpt>\n"
        "</gpx>\n");
    ASSERT_EQ(in.lockouts.size(), 3u);
    EXPECT_EQ(in.lockouts[0].origin, Origin::User);
    EXPECT_EQ(in.lockouts[1].origin, Origin::User);
    EXPECT_EQ(in.lockouts[2].origin, Origin::Learned);
}

// A fractional part is dropped, so .250 gives the same whole second. A missing Z, month 13, a dot
// without digits, a wrong separator, words and the empty string all give no value. A time too
// large to format gives the empty string.
TEST(LockoutFilesTest, TimesAreReadOnlyInTheirOwnForm) {
    EXPECT_EQ(ParseIsoTime("2027-01-15T08:00:00Z"), 1800000000);
    EXPECT_EQ(ParseIsoTime("2027-01-15T08:00:00.250Z"), 1800000000);
    for (const char* bad : {"2027-01-15T08:00:00", "2027-13-15T08:00:00Z", "2027-01-15T08:00:00.Z",
                            "2027-01-15X08:00:00Z", "yesterday", ""}) {
        EXPECT_FALSE(ParseIsoTime(bad)) << bad;
    }
    EXPECT_EQ(IsoTime(1e300), "");
}

// A number must fill its whole field: surrounding spaces, a leading plus, an exponent and a
// trailing dot are accepted. inf, nan, hex and trailing text are refused, giving four skipped
// rows.
TEST(LockoutFilesTest, NumbersAreWholeFieldsInTheCLocalesForm) {
    const Imported in = ImportCsv(
        "lat,lon,band\n"
        " 12.5 ,+8,K\n"
        "12.5e0,8.,X\n"
        "inf,8,K\n"
        "nan,8,K\n"
        "0x10,8,K\n"
        "12.5 N,8,K\n");
    EXPECT_EQ(in.skipped, 4);
    ASSERT_EQ(in.lockouts.size(), 2u);
    EXPECT_EQ(in.lockouts[0].place, (Place{12.5, 8}));
    EXPECT_EQ(in.lockouts[1].place, (Place{12.5, 8}));
}

}  // namespace
}  // namespace veltra::lockouts
