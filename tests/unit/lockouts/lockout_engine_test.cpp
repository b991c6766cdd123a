// The rules by which places are learned, unlearned and muted, driven with
// made-up fixes whose times are the fixes' own.

#include <gtest/gtest.h>

#include "lockouts/lockout_engine.h"

namespace veltra::lockouts {
namespace {

constexpr Place kDoor{48.137, 11.575};  // a shop's door opener, say
constexpr double kT0 = 1.8e9;           // a fix time in 2027
constexpr double kMinute = 60;

// The car `north` metres north of the door, heading `heading`, at fix time `t`.
Observation At(double t, double north = 0, double heading = 0) {
    Observation o;
    o.place = {kDoor.latitude + north / kMetresPerDegree, kDoor.longitude};
    o.heading = heading;
    o.speed = 14;
    o.error = 5;
    o.fixTime = t;
    o.ageSeconds = 0.3;
    return o;
}

// The user's own K lockout at the door, for cars heading `heading`.
Lockout UsersAtTheDoor(double heading) {
    Lockout l;
    l.band = kK;
    l.place = kDoor;
    l.heading = heading;
    l.origin = Origin::User;
    l.locked = true;
    return l;
}

// Starts from all bands unlit and sets just those listed; at() throws if a band is out of range.
LitBands Lit(std::initializer_list<Band> bands) {
    LitBands lit{};
    for (Band b : bands) {
        lit.at(b) = true;
    }
    return lit;
}

// Records each sink call as a line of text, so tests can check both the count and the order of
// saves and removals.
class Recorder : public LockoutSink {
public:
    void Saved(const Lockout& l) override { log.push_back("save " + std::to_string(l.id)); }
    void Removed(std::int64_t id) override { log.push_back("remove " + std::to_string(id)); }
    void RemovedAll() override { log.push_back("remove all"); }
    std::vector<std::string> log;
};

class LockoutEngineTest : public ::testing::Test {
protected:
    // One alert of `band` starting at `o`, as the program feeds it.
    MuteReason Alert(Band band, const Observation& o, int dots = 3) {
        const MuteReason r = engine.Decide(Lit({band}), dots, o, rules);
        engine.Track(o, Lit({band}), rules);
        engine.BandAlerted(band, o, rules);
        return r;
    }
    // Drives north through the door from 400 m south to 400 m north, one
    // fix every 20 m, with `band` lit within 100 m of it if given.
    void DriveThrough(double t, std::optional<Band> band = std::nullopt) {
        for (int m = -400; m <= 400; m += 20) {
            Observation o = At(t + (m + 400) / 20.0, m);
            const bool lit = band && std::abs(m) <= 100;
            if (lit && m == -100) {
                engine.BandAlerted(*band, o, rules);
            }
            engine.Track(o, lit ? Lit({*band}) : LitBands{}, rules);
        }
    }
    Rules rules;
    Recorder sink;
    LockoutEngine engine{&sink};
};

// Alerts at 0, +50 and -30 m, six minutes apart, join one learned lockout that locks at the third
// pass. The fourth pass, at 120 m, is then muted.
TEST_F(LockoutEngineTest, ThreePassesFiveMinutesApartMakeALockoutThatMutesTheFourth) {
    EXPECT_EQ(Alert(kK, At(kT0)), MuteReason::None);
    EXPECT_EQ(Alert(kK, At(kT0 + 6 * kMinute, 50)), MuteReason::None);
    EXPECT_EQ(Alert(kK, At(kT0 + 12 * kMinute, -30)), MuteReason::None);
    ASSERT_EQ(engine.size(), 1u);
    const Lockout l = engine.All().front();
    EXPECT_TRUE(l.locked);
    EXPECT_EQ(l.passes, 3);
    EXPECT_EQ(l.origin, Origin::Learned);
    EXPECT_EQ(l.firstSeen, kT0);
    EXPECT_EQ(l.lastSeen, kT0 + 12 * kMinute);
    EXPECT_EQ(Alert(kK, At(kT0 + 18 * kMinute, 120)), MuteReason::LockedOut);
    // Elsewhere on the same drive, and another band here, still sound.
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, At(kT0 + 19 * kMinute, 900), rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(Lit({kX}), 3, At(kT0 + 19 * kMinute), rules), MuteReason::None);
}

// Alerts every 30 s from 0 to 210 s all fall within five minutes of the first counted pass, so
// passes stays 1 while lastSeen follows them to 210. At 299 s it is still 1, but at exactly 300 s
// it becomes 2. The gap is therefore measured from the last counted pass at 0, not from lastSeen
// at 210, and exactly five minutes counts.
TEST_F(LockoutEngineTest, APlaceCountsOnceInFiveMinutesOfFixTime) {
    // Waiting at a red light: the alert comes and goes for four minutes.
    for (int s = 0; s < 4 * 60; s += 30) {
        Alert(kK, At(kT0 + s));
    }
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine.All().front().passes, 1);
    EXPECT_EQ(engine.All().front().lastSeen, kT0 + 210);
    Alert(kK, At(kT0 + 5 * kMinute - 1));
    EXPECT_EQ(engine.All().front().passes, 1);
    Alert(kK, At(kT0 + 5 * kMinute));
    EXPECT_EQ(engine.All().front().passes, 2);
}

// A pass 190 m away and 40° off joins the first lockout, giving 2 passes. The opposite heading, a
// place 450 m away and band X each start their own. All() lists them in the order they were made.
TEST_F(LockoutEngineTest, PassesAreWithinTheRadiusAndTheHeading) {
    Alert(kK, At(kT0, 0, 0));
    Alert(kK, At(kT0 + 6 * kMinute, 190, 40));    // same place, 40° off: same
    Alert(kK, At(kT0 + 12 * kMinute, 0, 180));    // the other way: another
    Alert(kK, At(kT0 + 18 * kMinute, 450, 350));  // too far: another
    Alert(kX, At(kT0 + 24 * kMinute, 0, 0));      // another band: another
    const auto all = engine.All();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].passes, 2);
    EXPECT_EQ(all[1].passes, 1);
    EXPECT_EQ(all[2].passes, 1);
    EXPECT_EQ(all[3].band, kX);
}

// A lockout for heading 90 mutes at 135 but not at 136 or 44, so 45° off is the inclusive limit. A
// missing heading, an age of 2.1 s, an error of 60 m or no observation at all each prevent muting.
TEST_F(LockoutEngineTest, AMutingLockoutNeedsTheSameHeadingAndAFreshGoodFix) {
    Lockout user = UsersAtTheDoor(90);
    engine.Add(user);
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, At(kT0, 0, 135), rules), MuteReason::LockedOut);
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, At(kT0, 0, 136), rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, At(kT0, 0, 44), rules), MuteReason::None);
    Observation o = At(kT0, 0, 90);
    o.heading.reset();
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, o, rules), MuteReason::None) << "no heading";
    o = At(kT0, 0, 90);
    o.ageSeconds = 2.1;
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, o, rules), MuteReason::None) << "stale";
    o = At(kT0, 0, 90);
    o.error = 60;
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, o, rules), MuteReason::None) << "poor fix";
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, std::nullopt, rules), MuteReason::None);
    // A lockout without a heading holds in every direction.
    user.heading.reset();
    user.place = {kDoor.latitude + 0.1, kDoor.longitude};
    engine.Add(user);
    o = At(kT0, 0.1 * kMetresPerDegree, 271);
    EXPECT_EQ(engine.Decide(Lit({kK}), 3, o, rules), MuteReason::LockedOut);
}

// After three learned passes, strength 5 is muted but 6 is not. Laser lit alongside K, a second
// band lit with it, or no band lit all give None. So do switching K off and disabling lockouts.
TEST_F(LockoutEngineTest, AStrongSignalOrALaserOrAnUnlockedBandIsNeverMuted) {
    for (int i = 0; i < 3; ++i) {
        Alert(kK, At(kT0 + i * 6 * kMinute));
    }
    const Observation here = At(kT0 + 30 * kMinute);
    EXPECT_EQ(engine.Decide(Lit({kK}), 5, here, rules), MuteReason::LockedOut);
    EXPECT_EQ(engine.Decide(Lit({kK}), 6, here, rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(Lit({kK, kLaser}), 1, here, rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(Lit({kK, kX}), 1, here, rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(LitBands{}, 1, here, rules), MuteReason::None);
    rules.bands[kK] = false;  // the band's switch governs muting too
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, here, rules), MuteReason::None);
    rules.bands[kK] = true;
    rules.enabled = false;
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, here, rules), MuteReason::None);
}

// With the default rules, neither Ka nor laser learns anything. Once Ka is switched on, three
// passes make one locked Ka lockout that mutes an hour later, while laser still creates none.
TEST_F(LockoutEngineTest, KaLearnsOnlyWhenSwitchedOnAndLaserNever) {
    for (int i = 0; i < 3; ++i) {
        Alert(kKa, At(kT0 + i * 6 * kMinute));
        Alert(kLaser, At(kT0 + i * 6 * kMinute));
    }
    EXPECT_EQ(engine.size(), 0u);
    rules.bands[kKa] = true;
    rules.bands[kLaser] = true;  // even forced on, laser never learns
    for (int i = 0; i < 3; ++i) {
        Alert(kKa, At(kT0 + i * 6 * kMinute));
        Alert(kLaser, At(kT0 + i * 6 * kMinute));
    }
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine.All().front().band, kKa);
    EXPECT_EQ(engine.Decide(Lit({kKa}), 1, At(kT0 + kMinute * 60), rules), MuteReason::LockedOut);
}

// Learning is refused for an age of 2.5 s, an error of 51 m, an unknown error, a missing heading
// or no observation. An age of exactly 2 s with an error of exactly 50 m is accepted, so both
// limits are inclusive.
TEST_F(LockoutEngineTest, OnlyAFreshPreciseFixWithAHeadingLearns) {
    Observation stale = At(kT0);
    stale.ageSeconds = 2.5;
    Observation vague = At(kT0);
    vague.error = 51;
    Observation unknownError = At(kT0);
    unknownError.error.reset();
    Observation standing = At(kT0);
    standing.heading.reset();
    for (const auto& o : {stale, vague, unknownError, standing}) {
        engine.BandAlerted(kK, o, rules);
    }
    engine.BandAlerted(kK, std::nullopt, rules);
    EXPECT_EQ(engine.size(), 0u);
    Observation edge = At(kT0);
    edge.ageSeconds = 2;
    edge.error = 50;
    engine.BandAlerted(kK, edge, rules);
    EXPECT_EQ(engine.size(), 1u);
}

// Three lit drives ten minutes apart lock a learned lockout, and two unlit drives bring
// cleanPasses to 2. A lit drive resets it to 0 and counts as the fourth pass. Of the next unlit
// drives, the one at 72 minutes is within five minutes of the one at 70 and is not counted. The
// one at 80 is the third clean pass: it removes the lockout, and the removal is the sink's last
// entry.
TEST_F(LockoutEngineTest, ThreeCleanPassesUnlearnALearnedLockout) {
    for (int i = 0; i < 3; ++i) {
        DriveThrough(kT0 + i * 10 * kMinute, kK);
    }
    ASSERT_EQ(engine.size(), 1u);
    ASSERT_TRUE(engine.All().front().locked);
    const std::int64_t id = engine.All().front().id;
    DriveThrough(kT0 + 30 * kMinute);
    DriveThrough(kT0 + 40 * kMinute);
    EXPECT_EQ(engine.Find(id)->cleanPasses, 2);
    // The band comes back: the count starts again.
    DriveThrough(kT0 + 50 * kMinute, kK);
    EXPECT_EQ(engine.Find(id)->cleanPasses, 0);
    EXPECT_EQ(engine.Find(id)->passes, 4);
    DriveThrough(kT0 + 60 * kMinute);
    DriveThrough(kT0 + 70 * kMinute);
    // Back and forth within five minutes is one pass.
    DriveThrough(kT0 + 72 * kMinute);
    EXPECT_NE(engine.Find(id), nullptr);
    DriveThrough(kT0 + 80 * kMinute);
    EXPECT_EQ(engine.Find(id), nullptr);
    EXPECT_EQ(sink.log.back(), "remove " + std::to_string(id));
}

// Five rounds, each one southbound at heading 180 and one northbound with the observation missing
// at the door, leave cleanPasses at 0. The northbound leg starts 100 s later, after the 40 s
// southbound one.
TEST_F(LockoutEngineTest, PassesTheOtherWayOrWithoutAFixDoNotUnlearn) {
    for (int i = 0; i < 3; ++i) {
        DriveThrough(kT0 + i * 10 * kMinute, kK);
    }
    const std::int64_t id = engine.All().front().id;
    for (int i = 0; i < 5; ++i) {
        const double t = kT0 + (40 + i * 10) * kMinute;
        for (int m = 400; m >= -400; m -= 20) {  // southbound
            engine.Track(At(t + (400 - m) / 20.0, m, 180), {}, rules);
        }
        // Northbound, but the fix is lost in the middle of the place.
        for (int m = -400; m <= 400; m += 20) {
            std::optional<Observation> o = At(t + 100 + (m + 400) / 20.0, m);
            if (m == 0) {
                o.reset();
            }
            engine.Track(o, {}, rules);
        }
    }
    ASSERT_NE(engine.Find(id), nullptr);
    EXPECT_EQ(engine.Find(id)->cleanPasses, 0);
}

// The restarted engine has no sink and first sees the car at the door (m = 0) heading north. Times
// advance one second per metre here.
TEST_F(LockoutEngineTest, APassBegunBeforeTheFirstFixDoesNotCount) {
    for (int i = 0; i < 3; ++i) {
        DriveThrough(kT0 + i * 10 * kMinute, kK);
    }
    const std::int64_t id = engine.All().front().id;
    // The program starts again in the middle of the place: how the car
    // came in is unknown, so leaving it is no clean pass.
    LockoutEngine restarted;
    restarted.Load(engine.All());
    for (int m = 0; m <= 400; m += 20) {
        restarted.Track(At(kT0 + 40 * kMinute + m, m), {}, rules);
    }
    EXPECT_EQ(restarted.Find(id)->cleanPasses, 0);
}

// Six unlit drives, twice the three that remove a learned lockout, leave the user's lockout in
// place.
TEST_F(LockoutEngineTest, TheUsersLockoutsNeverUnlearn) {
    const Lockout user = UsersAtTheDoor(0);
    const std::int64_t id = engine.Add(user);
    for (int i = 0; i < 6; ++i) {
        DriveThrough(kT0 + i * 10 * kMinute);
    }
    ASSERT_NE(engine.Find(id), nullptr);
    EXPECT_EQ(engine.Find(id)->origin, Origin::User);
}

// The limit is 20 km/h converted to metres per second. At 19 km/h, K (even at strength 8) and X
// are muted as Slow, despite an error of 500 m, but Ka and K-with-laser are not. At 21 km/h, with
// an age of 3 s, or with no speed, nothing is muted. Disabling lockouts leaves Slow working, and a
// limit of 0 turns it off.
TEST_F(LockoutEngineTest, SlowAlertsOtherThanKaAndLaserAreMuted) {
    rules.muteBelowMetresPerSecond = MetresPerSecond(20, SpeedUnit::Kmh);
    Observation slow = At(kT0);
    slow.speed = 19 / 3.6;
    slow.error = 500;  // a vague fix still knows the car is slow
    EXPECT_EQ(engine.Decide(Lit({kK}), 8, slow, rules), MuteReason::Slow);
    EXPECT_EQ(engine.Decide(Lit({kX}), 1, slow, rules), MuteReason::Slow);
    EXPECT_EQ(engine.Decide(Lit({kKa}), 1, slow, rules), MuteReason::None);
    EXPECT_EQ(engine.Decide(Lit({kK, kLaser}), 1, slow, rules), MuteReason::None);
    Observation fast = slow;
    fast.speed = 21 / 3.6;
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, fast, rules), MuteReason::None);
    Observation stale = slow;
    stale.ageSeconds = 3;
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, stale, rules), MuteReason::None);
    Observation noSpeed = slow;
    noSpeed.speed.reset();
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, noSpeed, rules), MuteReason::None);
    rules.enabled = false;  // apart from the lockouts' switch
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, slow, rules), MuteReason::Slow);
    rules.muteBelowMetresPerSecond = 0;
    EXPECT_EQ(engine.Decide(Lit({kK}), 1, slow, rules), MuteReason::None);
}

// Each alert saves lockout 1, once per pass. Load fills another engine without any sink call, and
// Add then continues from the highest loaded id. A second Remove of the same id returns false and
// sends nothing, and RemoveAll sends a single "remove all".
TEST_F(LockoutEngineTest, EveryChangeReachesTheSinkAndLoadIsSilent) {
    Alert(kK, At(kT0));
    Alert(kK, At(kT0 + 6 * kMinute));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"save 1", "save 1"}));
    LockoutEngine other{&sink};
    other.Load(engine.All());
    EXPECT_EQ(sink.log.size(), 2u);
    EXPECT_EQ(other.All(), engine.All());
    Lockout user;
    user.place = kDoor;
    EXPECT_EQ(other.Add(user), 2) << "ids go on after the loaded ones";
    EXPECT_TRUE(other.Remove(1));
    EXPECT_FALSE(other.Remove(1));
    other.RemoveAll();
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"save 1", "save 1", "save 2", "remove 1", "remove all"}));
    EXPECT_EQ(other.size(), 0u);
}

// The first lockout sits just west of 180° longitude and is found from just east of -180°. The
// second pair lies on opposite sides of 10.01° latitude and 20.01° longitude, and it must still be
// found.
TEST_F(LockoutEngineTest, PlacesAcrossTheDateLineAndCellEdgesAreFound) {
    Lockout l;
    l.band = kX;
    l.place = {-16.5, 179.9995};
    l.origin = Origin::User;
    l.locked = true;
    engine.Add(l);
    Observation o = At(kT0);
    o.place = {-16.5, -179.9995};  // about 107 m east, over the line
    EXPECT_EQ(engine.Decide(Lit({kX}), 1, o, rules), MuteReason::LockedOut);
    l.place = {10.00999, 20.00999};
    engine.Add(l);
    o.place = {10.0101, 20.0101};
    EXPECT_EQ(engine.Decide(Lit({kX}), 1, o, rules), MuteReason::LockedOut);
}

// The first entry matches the held lockout only after the rounding a file applies: its place is
// off by 4e-7°, and its heading is 90 against 90.4. The doubled entry is held after its first copy
// is taken. Differing band, origin, heading (95 or none), or a place just 3 m away each make a new
// lockout. That gives six taken, two already held and seven in all.
TEST_F(LockoutEngineTest, AnImportTakesNoPlaceTheListHoldsAlready) {
    const Lockout held = UsersAtTheDoor(90.4);
    ASSERT_EQ(engine.Add(held), 1);
    // As a file gives it back: six decimal places, whole degrees.
    Lockout again = held;
    again.place = {kDoor.latitude + 4e-7, kDoor.longitude - 4e-7};
    again.heading = 90;
    Lockout withinFile = held;
    withinFile.place.latitude += 0.01;
    auto differing = [&](auto change) {
        Lockout l = held;
        change(l);
        return l;
    };
    const auto added = engine.AddAll({
        again,
        withinFile,
        withinFile,  // twice in the same file
        differing([](Lockout& l) { l.band = kX; }),
        differing([](Lockout& l) { l.origin = Origin::Learned; }),
        differing([](Lockout& l) { l.heading = 95; }),
        differing([](Lockout& l) { l.heading.reset(); }),
        differing([](Lockout& l) { l.place.latitude += 3 / kMetresPerDegree; }),
    });
    EXPECT_EQ(added.taken, 6u);
    EXPECT_EQ(added.alreadyHeld, 2u);
    EXPECT_EQ(engine.size(), 7u);
    EXPECT_EQ(sink.log.size(), 7u) << "one save for the one made, six for the import";
}

}  // namespace
}  // namespace veltra::lockouts
