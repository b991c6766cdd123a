/*
 * Checks how ReadRules turns settings-store strings into Rules. It covers the defaults when a key
 * is absent, a value that is unreadable or out of range leaving that figure at its default, and
 * every figure being settable. Minutes become seconds, and the mute speed becomes metres per
 * second in the user's speed unit.
 */
#include <gtest/gtest.h>

#include "lockouts/lockout_rules.h"
#include "support/fakes.h"

namespace veltra::lockouts {
namespace {

TEST(LockoutRulesTest, DefaultsWhenAbsentOrUnreadable) {
    test::MemorySettingsStore store;
    Rules r = ReadRules(store);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.bands, (std::array<bool, 4>{false, false, true, true}));
    EXPECT_EQ(r.radiusMetres, 200);
    EXPECT_EQ(r.headingDegrees, 45);
    EXPECT_EQ(r.repeatSeconds, 300);
    EXPECT_EQ(r.learnPasses, 3);
    EXPECT_EQ(r.unlearnPasses, 3);
    // fixAgeSeconds is fractional: "1.5" is read as 1.5 below, not truncated.
    EXPECT_EQ(r.fixAgeSeconds, 2);
    EXPECT_EQ(r.fixErrorMetres, 50);
    EXPECT_EQ(r.maxSignalDots, 5);
    EXPECT_EQ(r.muteBelowMetresPerSecond, 0);
    for (const char* key : {"Lockouts", "LockoutRadius", "LockoutLearnPasses", "LockoutMaxSignal",
                            "MuteBelowSpeed", "LockoutHeading"}) {
        store.set(key, "lots");
    }
    // A negative minute count is refused, so repeatSeconds stays at 300.
    store.set("LockoutRepeatMinutes", "-1");
    // This overwrites the "lots" written above, and 9 dots is still not taken: maxSignalDots stays
    // 5.
    store.set("LockoutMaxSignal", "9");
    r = ReadRules(store);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.radiusMetres, 200);
    EXPECT_EQ(r.learnPasses, 3);
    EXPECT_EQ(r.repeatSeconds, 300);
    EXPECT_EQ(r.maxSignalDots, 5);
    EXPECT_EQ(r.muteBelowMetresPerSecond, 0);
}

TEST(LockoutRulesTest, EveryFigureIsSettable) {
    test::MemorySettingsStore store;
    // "False" with a capital letter still reads as off.
    store.set("Lockouts", "False");
    store.set("LockoutK", "0");
    store.set("LockoutX", "false");
    store.set("LockoutKa", "1");
    store.set("LockoutRadius", "150");
    store.set("LockoutHeading", "30");
    // Two minutes are stored as 2 × 60 = 120 seconds.
    store.set("LockoutRepeatMinutes", "2");
    store.set("LockoutLearnPasses", "4");
    store.set("LockoutUnlearnPasses", "5");
    store.set("LockoutFixAge", "1.5");
    store.set("LockoutFixError", "25");
    store.set("LockoutMaxSignal", "4");
    // With no SpeedUnit and the one-argument ReadRules, 36 is read as km/h: 36 / 3.6 = 10 m/s.
    store.set("MuteBelowSpeed", "36");
    const Rules r = ReadRules(store);
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.bands, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(r.radiusMetres, 150);
    EXPECT_EQ(r.headingDegrees, 30);
    EXPECT_EQ(r.repeatSeconds, 120);
    EXPECT_EQ(r.learnPasses, 4);
    EXPECT_EQ(r.unlearnPasses, 5);
    EXPECT_EQ(r.fixAgeSeconds, 1.5);
    EXPECT_EQ(r.fixErrorMetres, 25);
    EXPECT_EQ(r.maxSignalDots, 4);
    EXPECT_DOUBLE_EQ(r.muteBelowMetresPerSecond, 10);
}

TEST(LockoutRulesTest, MuteBelowSpeedIsInTheUsersUnit) {
    test::MemorySettingsStore store;
    store.set("MuteBelowSpeed", "10");
    // With no SpeedUnit stored and the flag true, 10 is read as mph: 10 × 0.44704 = 4.4704 m/s.
    EXPECT_DOUBLE_EQ(ReadRules(store, true).muteBelowMetresPerSecond, 4.4704);
    store.set("SpeedUnit", "km/h");
    // A stored SpeedUnit takes precedence over the flag in both directions, as the false call with
    // "mph" shows next.
    EXPECT_DOUBLE_EQ(ReadRules(store, true).muteBelowMetresPerSecond, 10 / 3.6);
    store.set("SpeedUnit", "mph");
    EXPECT_DOUBLE_EQ(ReadRules(store, false).muteBelowMetresPerSecond, 4.4704);
}

}  // namespace
}  // namespace veltra::lockouts
