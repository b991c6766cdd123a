#pragma once
// What the CSV and GPX readers share: one row or waypoint read into
// lockouts, with the checks every import makes.

#include <string>
#include <string_view>

#include "lockouts/lockout_files.h"

namespace veltra::lockouts {

// Adds `base` for `band` ("" for K and X both), or counts it as skipped
// when the band is unknown or laser, the place invalid, the heading not a
// number; headings are brought into 0 .. 360.
void AddRow(Imported& into, std::string_view band, Lockout base);

// `v` with `decimals` places, in the C locale's form both formats use.
std::string FixedNumber(double v, int decimals);

}  // namespace veltra::lockouts
