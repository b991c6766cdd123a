// The simulated GPS receiver: where the car is along its route, and NMEA
// that says exactly that.
#include "nmea_route.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace veltra::sim {
namespace {

// Degrees of an NMEA "ddmm.mmmmm,H" pair.
double FromNmea(const std::string& value, const std::string& hemisphere, int degreeDigits) {
    // The first degreeDigits characters are whole degrees and the rest are minutes: with 2 digits,
    // "3351.6000" gives 33 + 51.6 / 60 = 33.86, negated for S or W.
    const double degrees = std::stod(value.substr(0, degreeDigits));
    const double minutes = std::stod(value.substr(degreeDigits));
    const double v = degrees + minutes / 60;
    return hemisphere == "S" || hemisphere == "W" ? -v : v;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    // Drops the leading character and everything from '*' on, so the checksum never becomes a
    // field; with no '*' the rest of the line is kept.
    std::stringstream in(line.substr(1, line.find('*') - 1));
    for (std::string f; std::getline(in, f, ',');) {
        out.push_back(f);
    }
    return out;
}

TEST(NmeaRoute, TheCarDrivesTheRouteAtItsSpeedAndStopsAtTheEnd) {
    const Route route{{{-33.8600, 151.2000}, {-33.8600, 151.2100}, {-33.8500, 151.2100}}, 20};
    const double leg1 = MetresBetween(-33.86, 151.2, -33.86, 151.21);
    EXPECT_NEAR(leg1, 923.4, 0.5);
    auto p = PositionAt(route, 0);
    EXPECT_DOUBLE_EQ(p.latitude, -33.86);
    EXPECT_NEAR(p.heading, 90, 0.01);
    // Half the first leg's time at 20 m/s puts the car halfway along that leg, midway between its
    // two longitudes.
    p = PositionAt(route, leg1 / 20 / 2);
    EXPECT_NEAR(p.longitude, 151.205, 1e-9);
    p = PositionAt(route, leg1 / 20 + 10);  // 200 m up the second leg
    EXPECT_NEAR(MetresBetween(p.latitude, p.longitude, -33.86, 151.21), 200, 0.5);
    EXPECT_NEAR(p.heading, 0, 0.01);
    // Far past the route's end, the car stays at the last point and reports no speed.
    p = PositionAt(route, 1e6);
    EXPECT_DOUBLE_EQ(p.latitude, -33.85);
    EXPECT_EQ(p.speed, 0);
}

TEST(NmeaRoute, SentencesCarryThePositionsWithValidChecksums) {
    const Route route{{{-33.8600, -151.2000}, {-33.8600, -151.2100}}, 25};
    std::stringstream nmea(RouteNmea(route, 30, 1714572000));
    int fixes = 0;
    for (std::string line; std::getline(nmea, line);) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        unsigned sum = 0;
        // The expected checksum is the XOR of every character between the leading one and '*',
        // printed as two upper-case hex digits.
        for (std::size_t i = 1; i < line.find('*'); ++i) {
            sum ^= static_cast<unsigned char>(line[i]);
        }
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_EQ(line.substr(line.find('*') + 1), hex) << line;
        const auto f = Fields(line);
        if (f[0] != "GPRMC") {
            continue;
        }
        const auto p = PositionAt(route, fixes);
        EXPECT_NEAR(FromNmea(f[3], f[4], 2), p.latitude, 1e-7) << line;
        EXPECT_NEAR(FromNmea(f[5], f[6], 3), p.longitude, 1e-7) << line;
        // The speed field is in knots; multiplying by 1852 m per hour and dividing by 3600 s gives
        // m/s, which should be the route's 25.
        EXPECT_NEAR(std::stod(f[7]) * 1852 / 3600, 25, 0.01);
        EXPECT_EQ(f[9], "010524");
        ++fixes;
    }
    // There is one RMC sentence per second from 0 to 30 inclusive, each matched against PositionAt
    // for that second.
    EXPECT_EQ(fixes, 31);
}

TEST(NmeaRoute, ParsesRoutesAndRefusesOthers) {
    const auto r = ParseRoute("52.1,6.9;-33.5,151.25");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 2u);
    EXPECT_DOUBLE_EQ((*r)[1].longitude, 151.25);
    // These are refused: empty input, a single point, a trailing separator, a non-number, three
    // values, a latitude beyond 90, a longitude beyond 180, and NaN.
    for (const char* bad : {"", "52.1", "52.1,6.9;", "x,1", "1,2,3", "95,0", "0,181", "nan,0"}) {
        EXPECT_FALSE(ParseRoute(bad)) << bad;
    }
}

}  // namespace
}  // namespace veltra::sim
