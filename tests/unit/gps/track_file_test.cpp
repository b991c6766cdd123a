/*
 * Tests the track file format. EncodeTrackHeader writes a header holding a base time, and
 * EncodeTrackPoint writes each point as a fixed-size record relative to that base. DecodeTrack
 * reads the points back up to the first torn or damaged record. PlaceAt looks up a fix by the
 * points' at values, and TrackPathFor names the track file that lies beside a drive.
 */
#include "gps/track_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltra::gps {
namespace {

// All optional fields are filled so that a round trip can check them; a test may reset them.
TrackPoint Point(std::uint64_t at, double t, double lat, double lon) {
    TrackPoint p;
    p.at = at;
    p.fix.mode = FixMode::ThreeD;
    p.fix.time = t;
    p.fix.latitude = lat;
    p.fix.longitude = lon;
    p.fix.speed = 17.22;
    p.fix.track = 274.15;
    p.fix.error = 4.3;
    return p;
}

// The header's base time is the first point's fix time, and every record is encoded against it.
// The result is the header followed by one record per point.
std::vector<std::uint8_t> File(const std::vector<TrackPoint>& points) {
    const double base = points.front().fix.time;
    auto h = EncodeTrackHeader(base);
    std::vector<std::uint8_t> out(h.begin(), h.end());
    for (const auto& p : points) {
        auto r = EncodeTrackPoint(p, base);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

TEST(TrackFile, ReadsBackWhatItWroteToTheStoredPrecision) {
    std::vector<TrackPoint> points{Point(720, 1700000000.0, 52.2195012, 6.8812345),
                                   Point(1440, 1700000001.1, -37.7847883, 175.3148967),
                                   Point(2160, 1700000002.2, 89.9999999, -179.9999999)};
    // The third point carries no speed, track or error and is only 2D, to check that their absence
    // and the mode survive.
    points[2].fix.speed.reset();
    points[2].fix.track.reset();
    points[2].fix.error.reset();
    points[2].fix.mode = FixMode::TwoD;
    const auto bytes = File(points);
    // Records have a fixed size, so the length depends only on the count of points.
    EXPECT_EQ(bytes.size(), kTrackHeaderSize + 3 * kTrackPointSize);
    const auto back = DecodeTrack(bytes);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].at, points[i].at);
        // The tolerances are the stored precision: half a millisecond of time and half of 1e-7
        // degree.
        EXPECT_NEAR(back[i].fix.time, points[i].fix.time, 0.0005);
        EXPECT_NEAR(back[i].fix.latitude, points[i].fix.latitude, 0.5e-7);
        EXPECT_NEAR(back[i].fix.longitude, points[i].fix.longitude, 0.5e-7);
        EXPECT_EQ(back[i].fix.mode, points[i].fix.mode);
        EXPECT_EQ(back[i].fix.speed.has_value(), points[i].fix.speed.has_value());
        // Read back again, a point is the very same: nothing drifts.
        auto again = EncodeTrackPoint(back[i], points[0].fix.time);
        // The comparison is bytewise against the record's own place in the original file.
        EXPECT_TRUE(std::equal(again.begin(), again.end(),
                               bytes.begin() + kTrackHeaderSize + i * kTrackPointSize));
    }
    EXPECT_NEAR(*back[0].fix.speed, 17.22, 1e-9);
    EXPECT_NEAR(*back[0].fix.track, 274.15, 1e-9);
    EXPECT_NEAR(*back[0].fix.error, 4.3, 1e-9);
}

TEST(TrackFile, ATornOrDamagedTailLosesOnlyItself) {
    std::vector<TrackPoint> points{Point(720, 100, 1, 2), Point(1440, 101, 1.1, 2.1),
                                   Point(2160, 102, 1.2, 2.2)};
    auto bytes = File(points);
    // Killed in the middle of the last point.
    for (std::size_t cut = 1; cut < kTrackPointSize; ++cut) {
        // Cutting 1 to kTrackPointSize - 1 bytes leaves a partial third record, which is dropped
        // while the first two remain.
        std::vector<std::uint8_t> torn(bytes.begin(), bytes.end() - cut);
        EXPECT_EQ(DecodeTrack(torn).size(), 2u) << cut;
    }
    // A last point of zeros (space the file system gave but never filled).
    std::vector<std::uint8_t> zeros = bytes;
    std::fill(zeros.end() - kTrackPointSize, zeros.end(), 0);
    EXPECT_EQ(DecodeTrack(zeros).size(), 2u);
    // Flipping one bit inside the second record stops decoding there, so the intact third record
    // after it is lost as well and only the first remains.
    bytes[kTrackHeaderSize + kTrackPointSize + 9] ^= 1;
    EXPECT_EQ(DecodeTrack(bytes).size(), 1u);
    // Not a track at all, or a header torn short.
    EXPECT_TRUE(DecodeTrack(std::vector<std::uint8_t>(100, 0x41)).empty());
    // Ten bytes are less than a header here, so no points come back.
    EXPECT_TRUE(DecodeTrack(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10)).empty());
}

TEST(TrackFile, PlaceAtIsTheNewestPointAtMostTwoSecondsBefore) {
    const std::vector<TrackPoint> track{Point(1000, 10, 1, 1), Point(1720, 11, 2, 2),
                                        Point(5000, 20, 3, 3)};
    // Before the first point there is no place.
    EXPECT_FALSE(PlaceAt(track, 999));
    EXPECT_EQ(PlaceAt(track, 1000)->latitude, 1);
    // Just before the second point, the first still holds.
    EXPECT_EQ(PlaceAt(track, 1719)->latitude, 1);
    // The second point holds for 1440 at-units after its own, so it still answers at 3160.
    EXPECT_EQ(PlaceAt(track, 1720 + 1440)->latitude, 2);
    // The fix was lost between 1720 and 5000: no stale place.
    EXPECT_FALSE(PlaceAt(track, 1720 + 1441));
    // 5100 is 100 after the third point, within its window.
    EXPECT_EQ(PlaceAt(track, 5100)->latitude, 3);
    // An empty track has no place.
    EXPECT_FALSE(PlaceAt({}, 5000));
}

TEST(TrackFile, LiesBesideItsDrive) {
    // A .vsdrive extension is replaced by .vstrack.
    EXPECT_EQ(TrackPathFor("/d/2024-05-01_14-03-22.vsdrive"), "/d/2024-05-01_14-03-22.vstrack");
    // Any other extension is kept and .vstrack is appended.
    EXPECT_EQ(TrackPathFor("/d/x.bin"), "/d/x.bin.vstrack");
}

}  // namespace
}  // namespace veltra::gps
