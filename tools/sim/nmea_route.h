#pragma once
// A GPS receiver's side of a simulated drive: NMEA sentences (GGA and RMC,
// one pair a second of stream time) for a car driving a route of a few
// points at a steady speed, for gpsfake to replay in step with the
// detector's stream.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::sim {

struct RoutePoint {
    double latitude = 0, longitude = 0;
};

struct Route {
    std::vector<RoutePoint> points;  // at least one; the car stops at the last
    double metresPerSecond = 0;
};

// "LAT,LON;LAT,LON;..." in decimal degrees; nothing when malformed.
std::optional<std::vector<RoutePoint>> ParseRoute(std::string_view text);
// A few streets' worth of driving, used when no route is given.
std::vector<RoutePoint> DefaultRoute();

struct RoutePosition {
    double latitude = 0, longitude = 0;
    double heading = 0;  // degrees from true north
    double speed = 0;    // metres a second (0 once the route has ended)
};
// Where the car is `seconds` after setting off.
RoutePosition PositionAt(const Route& route, double seconds);
// Metres between two points (a sphere of the earth's mean radius).
double MetresBetween(double lat1, double lon1, double lat2, double lon2);

// The sentences for `seconds` seconds from setting off, the first fix at the
// UTC time `startUtc` (seconds since 1970), lines ending in CR LF.
std::string RouteNmea(const Route& route, double seconds, long long startUtc);

}  // namespace veltra::sim
