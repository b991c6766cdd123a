#pragma once
// What the program tells about the GPS side, in Link Status and the replay
// strip, and the user's unit of speed ("SpeedUnit").

#include <optional>
#include <string>

#include "gps/fix.h"
#include "platform/settings_store.h"

namespace veltra::gps {

inline constexpr const char* kDefaultGpsdAddress = "localhost:2947";

enum class GpsdState {
    Absent,      // no gpsd answers at the address
    NoReceiver,  // gpsd answers, but has no receiver attached
    Receiver,    // gpsd has a receiver; whether it has a fix is the fix's say
};

enum class SpeedUnit { Kmh, Mph };

// "GpsdAddress"; the default when absent or blank.
std::string GpsdAddress(const SettingsStore& store);

struct HostPort {
    std::string host;
    std::string port;
};
// "host:port", "host" (gpsd's port), "[v6]:port"; nothing for a malformed
// address (an empty host, a port that is not 1 .. 65535).
std::optional<HostPort> ParseGpsdAddress(const std::string& address);

// "SpeedUnit": "km/h" or "mph"; otherwise what the locale measures in.
SpeedUnit ReadSpeedUnit(const SettingsStore& store, bool imperialLocale);
const char* SpeedUnitText(SpeedUnit unit);
// Metres a second in the user's unit.
double SpeedIn(double metresPerSecond, SpeedUnit unit);

// A fix's parts as people read them: degrees with six decimals
// ("48.858370"), the speed whole in `unit` ("62"), the heading in whole
// degrees from 0 to 359 ("274").
std::string DegreesText(double degrees);
std::string SpeedText(double metresPerSecond, SpeedUnit unit);
std::string HeadingText(double track);

// "No gpsd at localhost:2947", "gpsd: no receiver", "No fix", or
// "3D fix, ±4 m, 62 km/h, heading 274°" (parts the receiver left out are
// left out).
std::string GpsStatusText(GpsdState state, const std::string& address,
                          const std::optional<Fix>& fresh, SpeedUnit unit);
// "48.858370, 2.294481, 62 km/h, heading 274°": a fix's place for people.
std::string FixText(const Fix& fix, SpeedUnit unit);

}  // namespace veltra::gps
