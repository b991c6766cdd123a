/*
 * Reads the gpsd address and the speed unit from the settings, splits the address into host and
 * port, and builds the texts people see about the GPS side. The small formatters (degrees, speed,
 * heading) are shared by GpsStatusText and FixText, both of which end with SpeedAndHeading, so
 * speed and heading read the same in the status line and the replay strip.
 */
#include "gps/gps_status.h"

#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace veltra::gps {

namespace {

// Digits only and at most five of them, so std::stoi can neither throw nor overflow; "", "0",
// "+80" and "70000" all fail.
bool ValidPort(const std::string& port) {
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int n = std::stoi(port);
    return n >= 1 && n <= 65535;
}

// snprintf truncates anything longer than the buffer instead of writing past it.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Each part starts with ", " so the result can be appended to another text; it is empty when
// neither speed nor heading is known.
std::string SpeedAndHeading(const Fix& fix, SpeedUnit unit) {
    std::string text;
    if (fix.speed) {
        text += ", " + SpeedText(*fix.speed, unit) + " " + SpeedUnitText(unit);
    }
    if (fix.track) {
        text += ", heading " + HeadingText(*fix.track) + "\u00b0";
    }
    return text;
}

}  // namespace

std::string GpsdAddress(const SettingsStore& store) {
    const auto text = store.value(kSettingsSection, "GpsdAddress");
    // A blank setting counts as an absent one.
    const std::string address = text ? std::string(TrimBlanks(*text)) : std::string();
    return address.empty() ? kDefaultGpsdAddress : address;
}

// "[::1]:2948" gives host "::1" and port "2948", "[::1]" keeps port 2947, "gps.local" keeps 2947,
// and "gps.local:x" fails on its port.
std::optional<HostPort> ParseGpsdAddress(const std::string& address) {
    std::string host = address;
    std::string port = "2947";
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        const std::string rest = host.substr(close + 1);
        // "[]" leaves an empty host, which is rejected below.
        host = host.substr(1, close - 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
        // The first and last colon differ only when there are two or more colons.
        if (host.find(':') != colon) {
            return std::nullopt;  // a bare IPv6 address needs its brackets
        }
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty() || !ValidPort(port)) {
        return std::nullopt;
    }
    return HostPort{host, port};
}

SpeedUnit ReadSpeedUnit(const SettingsStore& store, bool imperialLocale) {
    const auto text = store.value(kSettingsSection, "SpeedUnit");
    const std::string unit = text ? std::string(TrimBlanks(*text)) : std::string();
    // Only an exact match after trimming counts: "KM/H" falls back to the locale.
    if (unit == "km/h") {
        return SpeedUnit::Kmh;
    }
    if (unit == "mph") {
        return SpeedUnit::Mph;
    }
    return imperialLocale ? SpeedUnit::Mph : SpeedUnit::Kmh;
}

const char* SpeedUnitText(SpeedUnit unit) {
    return unit == SpeedUnit::Mph ? "mph" : "km/h";
}

double SpeedIn(double metresPerSecond, SpeedUnit unit) {
    // A mile is 1609.344 m: 10 m/s is 36 km/h or about 22.37 mph.
    return unit == SpeedUnit::Mph ? metresPerSecond * 3600.0 / 1609.344 : metresPerSecond * 3.6;
}

std::string DegreesText(double degrees) {
    return Format("%.6f", degrees);
}

std::string SpeedText(double metresPerSecond, SpeedUnit unit) {
    return Format("%.0f", SpeedIn(metresPerSecond, unit));
}

std::string HeadingText(double track) {
    // 359.6 rounds to 360, which a compass calls 0.
    return std::to_string(std::lround(track) % 360);
}

std::string GpsStatusText(GpsdState state, const std::string& address,
                          const std::optional<Fix>& fresh, SpeedUnit unit) {
    // Absent and NoReceiver are told without looking at the fix.
    switch (state) {
        case GpsdState::Absent:
            return "No gpsd at " + address;
        case GpsdState::NoReceiver:
            return "gpsd: no receiver";
        case GpsdState::Receiver:
            break;
    }
    if (!fresh) {
        return "No fix";
    }
    // Any mode other than ThreeD is shown as a 2D fix.
    std::string text = fresh->mode == FixMode::ThreeD ? "3D fix" : "2D fix";
    if (fresh->error) {
        // The error is rounded to whole metres: 4.4 shows as "±4 m".
        text += ", \u00b1" + Format("%.0f", *fresh->error) + " m";
    }
    return text + SpeedAndHeading(*fresh, unit);
}

std::string FixText(const Fix& fix, SpeedUnit unit) {
    return DegreesText(fix.latitude) + ", " + DegreesText(fix.longitude) +
           SpeedAndHeading(fix, unit);
}

}  // namespace veltra::gps
