/*
 * Builds the lockout Rules from the "Settings" section of the store, one key at a time. A missing
 * key, or text that is not a usable value in range, keeps the default from Rules' own
 * initialisers. Laser is always forced off, and the mute speed is turned from the user's unit into
 * metres a second.
 */
#include "lockouts/lockout_rules.h"

#include <cmath>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace veltra::lockouts {

namespace {

std::optional<double> Number(const SettingsStore& store, std::string_view key) {
    auto text = store.value(kSettingsSection, key);
    if (!text) {
        return std::nullopt;
    }
    auto n = settings::ParseNumber(*text);
    // Infinite and NaN values are refused here, so InRange never compares them.
    if (!n || !std::isfinite(*n)) {
        return std::nullopt;
    }
    return n;
}

// The stored number when it lies in [lo, hi], else `fallback`.
double InRange(const SettingsStore& store, std::string_view key, double fallback, double lo,
               double hi) {
    auto n = Number(store, key);
    // Both ends are inclusive: "LockoutRadius" of 10 is taken, 9.9 falls back to 200.
    return n && *n >= lo && *n <= hi ? *n : fallback;
}

bool Switch(const SettingsStore& store, std::string_view key, bool fallback) {
    auto text = store.value(kSettingsSection, key);
    if (!text) {
        return fallback;
    }
    // Any number acts as a switch: "0" is off, while "1" and "2.5" are on.
    if (auto n = settings::ParseNumber(*text)) {
        return *n != 0;
    }
    std::string lower;
    for (char c : *text) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Words are compared case-insensitively, so "TRUE" is on; any other word, such as "yes", keeps
    // the fallback.
    if (lower == "true") {
        return true;
    }
    if (lower == "false") {
        return false;
    }
    return fallback;
}

}  // namespace

double MetresPerSecond(double speed, SpeedUnit unit) {
    // Divides by what SpeedIn gives for 1 metre a second in `unit`; 0 stays 0, which leaves muting
    // by speed off.
    return speed / gps::SpeedIn(1, unit);
}

Rules ReadRules(const SettingsStore& store, bool imperialLocale) {
    Rules r;
    r.enabled = Switch(store, "Lockouts", r.enabled);
    r.bands[kK] = Switch(store, "LockoutK", r.bands[kK]);
    r.bands[kX] = Switch(store, "LockoutX", r.bands[kX]);
    r.bands[kKa] = Switch(store, "LockoutKa", r.bands[kKa]);
    // Set after the switches, so no setting can make Laser learn or mute.
    r.bands[kLaser] = false;
    r.radiusMetres = InRange(store, "LockoutRadius", r.radiusMetres, 10, 5000);
    r.headingDegrees = InRange(store, "LockoutHeading", r.headingDegrees, 0, 180);
    // Kept in minutes: the default of 300 s is passed as 5, and a stored "10" becomes 600 s.
    r.repeatSeconds = 60 * InRange(store, "LockoutRepeatMinutes", r.repeatSeconds / 60, 0, 1440);
    // The cast truncates, so "2.7" gives 2 passes.
    r.learnPasses = static_cast<int>(InRange(store, "LockoutLearnPasses", r.learnPasses, 1, 1000));
    r.unlearnPasses =
        static_cast<int>(InRange(store, "LockoutUnlearnPasses", r.unlearnPasses, 1, 1000));
    r.fixAgeSeconds = InRange(store, "LockoutFixAge", r.fixAgeSeconds, 0, 60);
    r.fixErrorMetres = InRange(store, "LockoutFixError", r.fixErrorMetres, 1, 10000);
    r.maxSignalDots = static_cast<int>(InRange(store, "LockoutMaxSignal", r.maxSignalDots, 0, 8));
    // The fallback is 0, so an absent or out-of-range setting turns muting by speed off.
    const double below = InRange(store, "MuteBelowSpeed", 0, 0, 1000);
    r.muteBelowMetresPerSecond = MetresPerSecond(below, gps::ReadSpeedUnit(store, imperialLocale));
    return r;
}

}  // namespace veltra::lockouts
