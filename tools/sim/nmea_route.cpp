/*
 * Turns a list of latitude/longitude points driven at a steady speed into NMEA text, one GGA and
 * one RMC sentence per whole second. ParseRoute reads the points from text. PositionAt finds the
 * car along the legs: it measures them with MetresBetween, interpolates in degrees within a leg
 * and takes the heading from Bearing. RouteNmea samples PositionAt each second, formats
 * coordinates with Angle and closes each sentence with Sentence's checksum.
 */
#include "nmea_route.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>

namespace veltra::sim {

namespace {

constexpr double kEarthRadius = 6371008.8;
constexpr double kRad = std::numbers::pi / 180;

// Initial great-circle bearing from a to b. atan2 gives -180..180, which is folded into 0..360: a
// point due west yields about -90 and is returned as 270, and one due south gives 180.
double Bearing(const RoutePoint& a, const RoutePoint& b) {
    const double y = std::sin((b.longitude - a.longitude) * kRad) * std::cos(b.latitude * kRad);
    const double x = std::cos(a.latitude * kRad) * std::sin(b.latitude * kRad) -
                     std::sin(a.latitude * kRad) * std::cos(b.latitude * kRad) *
                         std::cos((b.longitude - a.longitude) * kRad);
    const double deg = std::atan2(y, x) / kRad;
    return deg < 0 ? deg + 360 : deg;
}

// "4807.0380,N" style: degrees and decimal minutes, and the hemisphere.
std::string Angle(double value, int degreeDigits, char positive, char negative) {
    // The fraction of a degree becomes minutes: 52.22 prints as 5213.20000,N, and 6.89 with three
    // degree digits prints as 00653.40000,E. The %08.5f format keeps the leading zero of minutes
    // below 10.
    const double a = std::abs(value);
    int degrees = static_cast<int>(a);
    double minutes = (a - degrees) * 60;
    if (minutes >= 59.999995) {  // would print as 60.00000
        ++degrees;
        minutes = 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%08.5f,%c", degreeDigits, degrees, minutes,
                  value < 0 ? negative : positive);
    return text;
}

std::string Sentence(const std::string& body) {
    // The checksum is the XOR of every body byte, the characters between $ and *, printed as two
    // uppercase hex digits.
    unsigned sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

}  // namespace

std::optional<std::vector<RoutePoint>> ParseRoute(std::string_view text) {
    std::vector<RoutePoint> points;
    std::string s(text);
    std::size_t at = 0;
    // Each ';'-separated piece must be LAT,LON. Using <= also reads the piece after the last ';',
    // so empty text or a trailing ';' leaves an empty piece with no comma, and the parse fails.
    while (at <= s.size()) {
        const std::size_t end = std::min(s.find(';', at), s.size());
        const std::string pair = s.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        char* e1 = nullptr;
        char* e2 = nullptr;
        const std::string lat = pair.substr(0, comma), lon = pair.substr(comma + 1);
        RoutePoint p{std::strtod(lat.c_str(), &e1), std::strtod(lon.c_str(), &e2)};
        // strtod accepts an empty string and leaves the end at its terminator, hence the empty
        // checks. A NaN fails the negated comparisons.
        if (lat.empty() || lon.empty() || *e1 != '\0' || *e2 != '\0' ||
            !(std::abs(p.latitude) <= 89) || !(std::abs(p.longitude) <= 180)) {
            return std::nullopt;
        }
        points.push_back(p);
        at = end + 1;
    }
    return points;
}

std::vector<RoutePoint> DefaultRoute() {
    return {{52.2200, 6.8900}, {52.2230, 6.8950}, {52.2210, 6.9010}, {52.2170, 6.8990}};
}

// Haversine formula. The min keeps asin's argument at most 1 when rounding pushes h over 1.
double MetresBetween(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double h =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Example with legs of 100 m and 200 m at 10 m/s: at 15 s, 150 m are left; the first leg is passed
// and 50 m remain, so f is 0.25 along the second leg. At 40 s, the remaining 300 m exceed the last
// leg, so f is capped at 1 and speed is 0. A zero-length leg takes f = 1 instead of dividing by
// zero.
RoutePosition PositionAt(const Route& route, double seconds) {
    const auto& pts = route.points;
    double left = std::max(0.0, seconds) * route.metresPerSecond;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double length = MetresBetween(pts[i].latitude, pts[i].longitude, pts[i + 1].latitude,
                                            pts[i + 1].longitude);
        if (left < length || i + 2 == pts.size()) {
            const double f = length > 0 ? std::min(1.0, left / length) : 1;
            const bool moving = left < length;
            return {pts[i].latitude + f * (pts[i + 1].latitude - pts[i].latitude),
                    pts[i].longitude + f * (pts[i + 1].longitude - pts[i].longitude),
                    Bearing(pts[i], pts[i + 1]), moving ? route.metresPerSecond : 0};
        }
        left -= length;
    }
    return {pts.back().latitude, pts.back().longitude, 0, 0};
}

std::string RouteNmea(const Route& route, double seconds, long long startUtc) {
    std::string out;
    // Covers whole seconds 0 through floor(seconds), so 600 seconds give 601 fixes.
    for (long long s = 0; s <= static_cast<long long>(seconds); ++s) {
        const RoutePosition p = PositionAt(route, double(s));
        const std::time_t t = static_cast<std::time_t>(startUtc + s);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char clock[48], date[48], motion[64];
        std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", tm.tm_hour, tm.tm_min, tm.tm_sec);
        std::snprintf(date, sizeof date, "%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1,
                      tm.tm_year % 100);
        // Converts metres a second to knots: 50 km/h is 13.89 m/s and prints as 27.00.
        std::snprintf(motion, sizeof motion, "%.2f,%.1f", p.speed * 3600 / 1852, p.heading);
        const std::string lat = Angle(p.latitude, 2, 'N', 'S');
        const std::string lon = Angle(p.longitude, 3, 'E', 'W');
        const std::string where =
            std::string(clock).append(",").append(lat).append(",").append(lon);
        out += Sentence("GPGGA," + where + ",1,08,0.9,40.0,M,47.0,M,,");
        std::string rmc = "GPRMC," + where;
        // Puts the status A right after the time; 6 is the length of "GPRMC,".
        rmc.insert(6 + std::strlen(clock), ",A");
        rmc.append(",").append(motion).append(",").append(date).append(",,,A");
        out += Sentence(rmc);
    }
    return out;
}

}  // namespace veltra::sim
