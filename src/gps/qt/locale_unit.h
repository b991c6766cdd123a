#pragma once
// The speed unit where "SpeedUnit" leaves it open: what the locale measures
// in. One reader for every part of the program that shows or takes speeds.

#include "gps/gps_status.h"
#include "platform/settings_store.h"

namespace veltra::gps {

// The locale measures distances in miles.
bool ImperialLocale();
// "SpeedUnit", or what the locale measures in.
SpeedUnit LocaleSpeedUnit(const SettingsStore& store);

}  // namespace veltra::gps
