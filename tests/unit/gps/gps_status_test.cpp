/*
 * Tests the GPS side in three parts. FixKeeper holds the last received fix and hands it out only
 * within a window after its arrival. Status and fix texts are built from a gpsd state, an address,
 * a fix and a speed unit. The settings readers supply the gpsd address and speed unit with their
 * defaults, and the address parser splits host from port.
 */
#include "gps/gps_status.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace veltra::gps {
namespace {

// A 3D fix whose speed is in metres per second: 62 / 3.6 is 62 km/h, which the texts below show
// back as 62 km/h and 39 mph.
Fix Moving() {
    Fix f;
    f.mode = FixMode::ThreeD;
    f.time = 1700000000.5;
    f.latitude = 48.8583701;
    f.longitude = 2.2944813;
    f.speed = 62 / 3.6;
    f.track = 274.2;
    f.error = 4.4;
    return f;
}

TEST(FixKeeper, GivesTheNewestFixForTwoSecondsOfArrivalThenNothing) {
    FixKeeper keeper;
    // Nothing has been received yet, so there is no fix.
    EXPECT_FALSE(keeper.Freshest(1000));
    Fix a = Moving();
    keeper.Receive(a, 10'000);
    EXPECT_EQ(keeper.Freshest(10'000), a);
    // The fix arrived at 10000 ms, so 12000 is still inside the two-second window and 12001 is
    // not.
    EXPECT_EQ(keeper.Freshest(12'000), a);
    EXPECT_FALSE(keeper.Freshest(12'001)) << "a stale fix is never passed off as current";
    // The fix's own time plays no part: a log replayed years later counts.
    a.time = 86400;
    keeper.Receive(a, 20'000);
    // Arrived at 20000 and asked at 21500, the fix is still fresh although its own time says
    // 86400.
    EXPECT_EQ(keeper.Freshest(21'500)->time, 86400);
    // A time before the arrival (a clock that went back) is no answer either.
    EXPECT_FALSE(keeper.Freshest(19'999));
    // Losing the fix forgets it at once, not two seconds later.
    keeper.Lose();
    EXPECT_FALSE(keeper.Freshest(20'001));
}

TEST(GpsStatus, TellsEachStateAsLinkStatusShowsIt) {
    EXPECT_EQ(GpsStatusText(GpsdState::Absent, "localhost:2947", Moving(), SpeedUnit::Kmh),
              "No gpsd at localhost:2947");
    EXPECT_EQ(GpsStatusText(GpsdState::NoReceiver, "localhost:2947", {}, SpeedUnit::Kmh),
              "gpsd: no receiver");
    EXPECT_EQ(GpsStatusText(GpsdState::Receiver, "x", {}, SpeedUnit::Kmh), "No fix");
    // A full fix gives the mode, the error rounded to whole metres (4.4 to 4), and the speed and
    // heading rounded (274.2 to 274).
    EXPECT_EQ(GpsStatusText(GpsdState::Receiver, "x", Moving(), SpeedUnit::Kmh),
              "3D fix, \u00b14 m, 62 km/h, heading 274\u00b0");
    Fix bare = Moving();
    bare.mode = FixMode::TwoD;
    bare.speed.reset();
    bare.error.reset();
    bare.track = 359.7;  // rounds to north, which is 0 and never 360
    // Without speed and error those parts are left out rather than shown as zero.
    EXPECT_EQ(GpsStatusText(GpsdState::Receiver, "x", bare, SpeedUnit::Mph),
              "2D fix, heading 0\u00b0");
    // 17.22 m/s is about 38.5 mph, shown as 39; coordinates get six decimals.
    EXPECT_EQ(FixText(Moving(), SpeedUnit::Mph), "48.858370, 2.294481, 39 mph, heading 274\u00b0");
}

TEST(GpsSettings, AddressAndSpeedUnitWithTheirDefaults) {
    test::MemorySettingsStore store;
    EXPECT_EQ(GpsdAddress(store), "localhost:2947");
    // A value of only spaces falls back to the default address.
    store.setValue(kSettingsSection, "GpsdAddress", "  ");
    EXPECT_EQ(GpsdAddress(store), "localhost:2947");
    // Surrounding spaces are trimmed.
    store.setValue(kSettingsSection, "GpsdAddress", " car-pc:3000 ");
    EXPECT_EQ(GpsdAddress(store), "car-pc:3000");

    // With no stored unit, the flag picks the default: false gives km/h, true gives mph.
    EXPECT_EQ(ReadSpeedUnit(store, false), SpeedUnit::Kmh);
    EXPECT_EQ(ReadSpeedUnit(store, true), SpeedUnit::Mph);
    store.setValue(kSettingsSection, "SpeedUnit", "mph");
    EXPECT_EQ(ReadSpeedUnit(store, false), SpeedUnit::Mph);
    store.setValue(kSettingsSection, "SpeedUnit", "km/h");
    EXPECT_EQ(ReadSpeedUnit(store, true), SpeedUnit::Kmh);
    // An unknown unit is ignored and the flag's default applies.
    store.setValue(kSettingsSection, "SpeedUnit", "knots");
    EXPECT_EQ(ReadSpeedUnit(store, true), SpeedUnit::Mph);
    // SpeedIn converts from metres per second: 10 m/s is 36 km/h, or about 22.369 mph.
    EXPECT_NEAR(SpeedIn(10, SpeedUnit::Mph), 22.369, 0.001);
    EXPECT_NEAR(SpeedIn(10, SpeedUnit::Kmh), 36.0, 1e-9);
}

TEST(GpsSettings, ParsesAddressesAndRefusesMalformedOnes) {
    auto hp = ParseGpsdAddress("localhost:2947");
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->host, "localhost");
    EXPECT_EQ(hp->port, "2947");
    // A bare host gets the default port 2947.
    hp = ParseGpsdAddress("car-pc");
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->port, "2947");
    // Brackets around an IPv6 host are stripped; they let its colons be told apart from the
    // port's.
    hp = ParseGpsdAddress("[::1]:4000");
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->host, "::1");
    EXPECT_EQ(hp->port, "4000");
    // Refused: an empty host or port, port 0 or above 65535, non-digits, an unbracketed IPv6
    // address, unclosed brackets, and text after the brackets.
    for (const char* bad : {"", ":2947", "host:", "host:0", "host:65536", "host:12x", "::1:2947",
                            "[::1", "[::1]x", "host:99999999999"}) {
        EXPECT_FALSE(ParseGpsdAddress(bad)) << bad;
    }
}

}  // namespace
}  // namespace veltra::gps
