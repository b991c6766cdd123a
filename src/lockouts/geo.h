#pragma once
// Distances and headings on the scale of a street: a few hundred metres, where
// the earth is flat enough that an equirectangular projection is exact to a
// few centimetres, and much cheaper than the great-circle formula.

namespace veltra::lockouts {

struct Place {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    bool operator==(const Place&) const = default;
};

inline constexpr double kEarthRadiusMetres = 6371008.8;
inline constexpr double kMetresPerDegree = 111194.93;  // of latitude, on the mean sphere

// Metres between two places (good to well under a metre within a few km).
double DistanceMetres(const Place& a, const Place& b);
// The smaller angle between two headings, 0 .. 180 degrees.
double HeadingDifference(double a, double b);
// A place that is valid: finite, latitude within ±90, longitude within ±180.
bool IsValidPlace(const Place& p);

}  // namespace veltra::lockouts
