/*
 * Measures distance by scaling the longitude difference by the cosine of the mean latitude, and
 * folds heading differences into 0..180 degrees.
 */
#include "lockouts/geo.h"

#include <cmath>
#include <numbers>

namespace veltra::lockouts {

double DistanceMetres(const Place& a, const Place& b) {
    constexpr double rad = std::numbers::pi / 180;
    double dLon = b.longitude - a.longitude;
    // Across the date line, the short way round.
    if (dLon > 180) {
        dLon -= 360;
    } else if (dLon < -180) {
        // Between 179 and -179 degrees, dLon is -358 and becomes 2.
        dLon += 360;
    }
    // The cosine shrinks longitude towards the poles: at 60 degrees, a degree of longitude is half
    // a degree of latitude.
    const double meanLat = (a.latitude + b.latitude) / 2 * rad;
    const double x = dLon * rad * std::cos(meanLat);
    const double y = (b.latitude - a.latitude) * rad;
    return std::sqrt(x * x + y * y) * kEarthRadiusMetres;
}

double HeadingDifference(double a, double b) {
    // For 350 and 10, |340| stays 340, which is over 180, so the result is 20.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

bool IsValidPlace(const Place& p) {
    return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90 &&
           std::fabs(p.longitude) <= 180;
}

}  // namespace veltra::lockouts
