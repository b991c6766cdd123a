// Lockouts along a drive as the program feeds them: one pulse at an
// alert's start, the alert's mark, and learning only from live drives.

#include <gtest/gtest.h>

#include "lockouts/lockout_live.h"
#include "support/fakes.h"

namespace veltra::lockouts {
namespace {

class FakeFix : public CurrentFix {
public:
    std::optional<Observation> Now() const override { return fix; }
    std::optional<Observation> fix;
};

DisplayState Showing(std::initializer_list<Band> bands, int dots) {
    DisplayState s;
    for (Band b : bands) {
        s.Band.at(b) = true;
    }
    for (int i = 0; i < dots; ++i) {
        s.Signal.at(static_cast<std::size_t>(i)) = true;
    }
    return s;
}

class LockoutLiveTest : public ::testing::Test {
protected:
    void At(double t) {
        Observation o;
        o.place = {50.0, 8.0};
        o.heading = 10;
        o.speed = 20;
        o.error = 4;
        o.fixTime = t;
        o.ageSeconds = 0.5;
        fix.fix = o;
    }
    // One short alert: true if it was muted at its start.
    bool Pass(double t, bool live = true, int dots = 2) {
        At(t);
        const bool pulse = live_.AlertBegan(Showing({kK}, dots), live);
        live_.AlertFrame(Showing({kK}, dots + 1), live);
        live_.AlertEnded();
        return pulse;
    }
    test::MemorySettingsStore store;
    FakeFix fix;
    LockoutEngine engine;
    LockoutLive live_{engine, store, fix};
};

TEST_F(LockoutLiveTest, TheFourthPassIsMutedAtItsStartAndMarked) {
    EXPECT_FALSE(Pass(1.8e9));
    EXPECT_FALSE(Pass(1.8e9 + 400));
    EXPECT_FALSE(Pass(1.8e9 + 800));
    At(1.8e9 + 1200);
    EXPECT_TRUE(live_.AlertBegan(Showing({kK}, 3), true));
    EXPECT_EQ(live_.Mark(), "locked out");
    live_.AlertFrame(Showing({kK, kX}, 3), true);
    EXPECT_EQ(live_.Mark(), "locked out, then X");
    live_.AlertEnded();
    EXPECT_EQ(live_.Mark(), "");
    EXPECT_FALSE(Pass(1.8e9 + 1600, true, 7)) << "a strong signal sounds";
}

TEST_F(LockoutLiveTest, AReplayActsButNeverLearns) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Pass(1.8e9 + i * 400, false));
    }
    EXPECT_EQ(engine.size(), 0u);
    for (int i = 0; i < 3; ++i) {
        Pass(1.8e9 + i * 400);
    }
    EXPECT_TRUE(Pass(1.8e9 + 5000, false));
}

TEST_F(LockoutLiveTest, SwitchedOffOrWithoutItsFileEveryAlertSounds) {
    for (int i = 0; i < 3; ++i) {
        Pass(1.8e9 + i * 400);
    }
    store.set("Lockouts", "0");
    EXPECT_FALSE(Pass(1.8e9 + 2000));
    store.set("Lockouts", "1");
    live_.setAvailable(false);
    EXPECT_FALSE(Pass(1.8e9 + 3000));
    EXPECT_EQ(live_.LockOutCurrentAlert(), 0);
}

TEST_F(LockoutLiveTest, TheUserLocksOutTheCurrentAlertsBandsButNeverLaser) {
    EXPECT_EQ(live_.LockOutCurrentAlert(), 0) << "no alert";
    At(1.8e9);
    live_.AlertBegan(Showing({kK, kLaser}, 2), true);
    live_.AlertFrame(Showing({kK, kLaser, kX}, 2), true);
    const std::size_t learned = engine.size();
    EXPECT_EQ(live_.LockOutCurrentAlert(), 2);
    EXPECT_EQ(engine.size(), learned + 2);
    for (const Lockout& l : engine.All()) {
        EXPECT_NE(l.band, kLaser);
    }
    fix.fix.reset();
    EXPECT_EQ(live_.LockOutCurrentAlert(), 0) << "no fix";
    live_.AlertEnded();
    // A user's lockout mutes from the next alert on, with no passes.
    At(1.8e9 + 10);
    EXPECT_TRUE(live_.AlertBegan(Showing({kX}, 1), false));
}

// A receiver unplugged, or gpsd gone quiet, leaves its last fix behind:
// that is where the car was, not where it is, and no lockout is made there.
TEST_F(LockoutLiveTest, TheCurrentAlertIsLockedOutOnlyWithAFreshFix) {
    At(1.8e9);
    live_.AlertBegan(Showing({kK}, 2), true);
    const std::size_t before = engine.size();
    fix.fix->ageSeconds = 30;
    EXPECT_FALSE(live_.CanLockOutCurrentAlert());
    EXPECT_EQ(live_.LockOutCurrentAlert(), 0);
    EXPECT_EQ(engine.size(), before);
    store.set("LockoutFixAge", "45");  // the same limit as muting and learning
    EXPECT_TRUE(live_.CanLockOutCurrentAlert());
    EXPECT_EQ(live_.LockOutCurrentAlert(), 1);
    live_.AlertEnded();
    EXPECT_FALSE(live_.CanLockOutCurrentAlert()) << "no alert";
}

}  // namespace
}  // namespace veltra::lockouts
