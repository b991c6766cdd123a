#pragma once
// A drive as a map: its track and its alerts in the formats map programs
// read, GPX 1.1 (the track as a trk, each placed alert as a wpt) and KML
// (the track as a LineString, each placed alert as a Point). An alert's
// name is its bands and peak strength ("K 5/8"); its description holds its
// start time, duration and arrows, and what the program did about it
// ("locked out").

#include <optional>
#include <string>
#include <vector>

#include "gps/track_file.h"
#include "recorder/drive_alerts.h"

namespace veltra::recorder {

struct DriveMap {
    std::string name;  // the drive's file name, for the map's title
    std::optional<DriveStart> start;
    std::vector<gps::TrackPoint> track;
    std::vector<DriveAlert> alerts;  // placed (see PlaceAlerts)
};

// Loads the drive at `path` and the track beside it; the problem otherwise.
std::optional<DriveMap> LoadDriveMap(const std::string& path, std::string& problem);

// "K 5/8", "X K 3/8"; "5/8" for an alert whose band was never lit.
std::string WaypointName(const DriveAlert& alert);

std::string DriveGpx(const DriveMap& map);
std::string DriveKml(const DriveMap& map);

// "2024-05-01T14:03:22.500Z" for a UTC time in seconds since 1970.
std::string IsoUtc(double seconds);

}  // namespace veltra::recorder
