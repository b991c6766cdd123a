#pragma once
// The figures lockouts learn and act by, and where each is kept in the
// settings ("Settings" section). Every one is settable; a text that is not
// a number in range falls back to the default, as with the other options.
//
//   "Lockouts"              1     lockouts mute at all (apart from "AutoMute")
//   "LockoutK"              1     K band is learned and muted
//   "LockoutX"              1     X band is learned and muted
//   "LockoutKa"             0     Ka band is learned and muted (Laser never is)
//   "LockoutRadius"         200   metres: a pass, and the lockout's extent
//   "LockoutHeading"        45    degrees either way that count as the same heading
//   "LockoutRepeatMinutes"  5     a place counts at most once in this time
//   "LockoutLearnPasses"    3     passes with the band that make a lockout
//   "LockoutUnlearnPasses"  3     passes without the band that undo a learned one
//   "LockoutFixAge"         2     seconds: the oldest fix that is used
//   "LockoutFixError"       50    metres: the largest error of a fix that learns
//   "LockoutMaxSignal"      5     dots of 8: a stronger alert is never muted
//   "MuteBelowSpeed"        0     below this speed (in "SpeedUnit") K and X are
//                                 muted at once; 0 is off
//   "SpeedUnit"             the locale's unit: km/h or mph

#include <array>

#include "gps/gps_status.h"
#include "link/display_state.h"
#include "platform/settings_store.h"

namespace veltra::lockouts {

// The unit the GPS side shows speeds in: one "SpeedUnit" for the program.
using gps::SpeedUnit;

struct Rules {
    bool enabled = true;
    std::array<bool, 4> bands{false, false, true, true};  // by Band; Laser stays off
    double radiusMetres = 200;
    double headingDegrees = 45;
    double repeatSeconds = 5 * 60;
    int learnPasses = 3;
    int unlearnPasses = 3;
    double fixAgeSeconds = 2;
    double fixErrorMetres = 50;
    int maxSignalDots = 5;
    double muteBelowMetresPerSecond = 0;  // 0: off
};

// The rules as the settings hold them now; `imperialLocale` picks the
// speed unit when "SpeedUnit" is absent or neither "km/h" nor "mph".
Rules ReadRules(const SettingsStore& store, bool imperialLocale = false);
// A speed in the user's unit, in metres a second.
double MetresPerSecond(double speed, SpeedUnit unit);

}  // namespace veltra::lockouts
