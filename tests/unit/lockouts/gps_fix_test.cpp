// Positions from the receiver's keeper as lockouts take them: every field
// carried over, the age counted from arrival on the monotonic clock, and the
// rules (not the keeper) judging how old a fix may be.

#include <gtest/gtest.h>

#include "lockouts/gps_fix.h"
#include "support/fakes.h"

namespace veltra::lockouts {
namespace {

// A K alert with the first dots signal flags lit.
DisplayState KAlert(int dots) {
    DisplayState s;
    s.Band.at(kK) = true;
    for (int i = 0; i < dots; ++i) {
        s.Signal.at(static_cast<std::size_t>(i)) = true;
    }
    return s;
}

class GpsFixTest : public ::testing::Test {
protected:
    GpsFixTest() {
        sample.mode = gps::FixMode::ThreeD;
        sample.time = 1.8e9 + 0.25;
        sample.latitude = 50.1;
        sample.longitude = -8.2;
        sample.speed = 12.5;
        sample.track = 271;
        sample.error = 6;
    }
    gps::Fix sample;
    gps::FixKeeper keeper;
    std::int64_t nowMs = 100000;
    // The clock reads nowMs, so a test moves time just by changing that field.
    GpsFix fix{keeper, [this] { return nowMs; }};
};

TEST_F(GpsFixTest, CarriesEveryFieldWithItsAgeSinceArrival) {
    EXPECT_FALSE(fix.Now()) << "no fix yet";
    // The fix arrived 300 ms before now, so its age is 0.3 s.
    keeper.Receive(sample, nowMs - 300);
    auto o = fix.Now();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->place, (Place{50.1, -8.2}));
    EXPECT_EQ(o->heading, 271);
    EXPECT_EQ(o->speed, 12.5);
    EXPECT_EQ(o->error, 6);
    EXPECT_DOUBLE_EQ(o->fixTime, 1.8e9 + 0.25);
    EXPECT_DOUBLE_EQ(o->ageSeconds, 0.3);
    // A receiver without course, speed or error estimate leaves them open.
    gps::Fix bare;
    bare.latitude = 1;
    bare.longitude = 2;
    // A fix with only a position.
    keeper.Receive(bare, nowMs);
    o = fix.Now();
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->heading || o->speed || o->error);
}

TEST_F(GpsFixTest, AgesOnTheClockAndEndsWithTheReceiversFix) {
    keeper.Receive(sample, nowMs);
    // 7500 ms later the age is 7.5 s, and the fix is still passed on.
    nowMs += 7500;
    auto o = fix.Now();
    ASSERT_TRUE(o) << "an old fix is passed on with its age, for the rules to judge";
    EXPECT_DOUBLE_EQ(o->ageSeconds, 7.5);
    // An arrival 1 ms after now gives no fix.
    keeper.Receive(sample, nowMs + 1);
    EXPECT_FALSE(fix.Now()) << "one that seems to come from the future";
    keeper.Lose();
    EXPECT_FALSE(fix.Now());
}

// Through LockoutLive, as the window joins them: "LockoutFixAge" decides.
TEST_F(GpsFixTest, TheRulesJudgeTheAgeOfTheFix) {
    test::MemorySettingsStore store;
    LockoutEngine engine;
    LockoutLive live(engine, store, fix);
    Lockout l;
    l.band = kK;
    l.place = {50.1, -8.2};
    l.heading = 270;
    l.origin = Origin::User;
    l.locked = true;
    ASSERT_NE(engine.Add(l), 0);
    // The fix is three seconds old and sits at a locked user lockout for K at this spot, heading
    // 270.
    keeper.Receive(sample, nowMs - 3000);
    EXPECT_FALSE(live.AlertBegan(KAlert(2), false)) << "three seconds is too old by default";
    live.AlertEnded();
    // With "5" the three-second-old fix counts, and AlertBegan reports the alert muted.
    store.set("LockoutFixAge", "5");
    EXPECT_TRUE(live.AlertBegan(KAlert(2), false));
    live.AlertEnded();
}

TEST_F(GpsFixTest, MuteBelowSpeedIsInTheLocalesUnitUnlessSpeedUnitSays) {
    test::MemorySettingsStore store;
    store.set("MuteBelowSpeed", "30");
    LockoutEngine engine;
    LockoutLive live(engine, store, fix);
    // 12 m/s is 43.2 km/h, above 30 km/h, but 26.8 mph, below 30 mph.
    sample.speed = 12;  // 43 km/h, 27 mph
    keeper.Receive(sample, nowMs);
    EXPECT_FALSE(live.AlertBegan(KAlert(2), false)) << "30 km/h";
    live.AlertEnded();
    live.setImperialLocale(true);
    EXPECT_TRUE(live.AlertBegan(KAlert(2), false)) << "30 mph";
    EXPECT_EQ(live.Mark(), "muted, slow");
    live.AlertEnded();
    // An explicit SpeedUnit overrides the imperial locale, so 30 means km/h again and the alert is
    // not muted.
    store.set("SpeedUnit", "km/h");
    EXPECT_FALSE(live.AlertBegan(KAlert(2), false));
    live.AlertEnded();
}

}  // namespace
}  // namespace veltra::lockouts
