/*
 * Builds a map of a drive and writes it as GPX or KML. LoadDriveMap loads the drive's bytes, its
 * start and the track file beside it, finds the alerts, places them on the track and attaches
 * marks from the marks file. DriveGpx and DriveKml each emit one waypoint or placemark per alert
 * that has a start fix, named by WaypointName and described by Description, then the whole track.
 * All text goes through Xml, and coordinates print with seven decimals.
 */
#include "recorder/drive_map.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <variant>

#include "recorder/alert_marks.h"
#include "recorder/drive_file.h"

namespace veltra::recorder {

namespace {

std::string Xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Escapes the characters that matter in element text and in double-quoted attributes;
        // apostrophes pass through since every attribute here uses double quotes.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text;
}

std::string Description(const DriveAlert& alert, const std::optional<DriveStart>& start) {
    // withDate is false, so the description shows the time of day only, even on a drive past
    // midnight.
    const AlertRow row = DescribeAlert(alert, start, false);
    std::string text = "Start " + row.start + ", " + row.duration + " s";
    text += ", arrows: " + (row.arrows.empty() ? std::string("none") : row.arrows);
    if (!row.mark.empty()) {
        text += ", " + row.mark;
    }
    return text;
}

}  // namespace

std::optional<DriveMap> LoadDriveMap(const std::string& path, std::string& problem) {
    auto loaded = LoadDrive(path);
    // LoadDrive gives either the drive or a string describing the problem.
    if (auto* p = std::get_if<std::string>(&loaded)) {
        problem = *p;
        return std::nullopt;
    }
    auto& drive = std::get<LoadedDrive>(loaded);
    DriveMap map;
    map.name = std::filesystem::path(path).filename().string();
    map.start = drive.start;
    map.track = gps::ReadTrackFile(gps::TrackPathFor(path));
    // The bytes move into the index; drive.bytes is not used after this.
    const DriveIndex index(std::move(drive.bytes));
    map.alerts = FindAlerts(index);
    PlaceAlerts(map.alerts, map.track);
    // Marks come last: MarkAlerts needs the alerts FindAlerts made, in start order, and a missing
    // marks file just leaves them unmarked.
    MarkAlerts(map.alerts, ReadMarksFile(MarksPathFor(path)));
    return map;
}

std::string WaypointName(const DriveAlert& alert) {
    // No start is needed, since only the bands are used.
    const std::string bands = DescribeAlert(alert, std::nullopt, false).bands;
    const std::string peak = std::to_string(alert.peakDots) + "/8";
    return bands.empty() ? peak : bands + " " + peak;
}

std::string IsoUtc(double seconds) {
    // Rounded to whole milliseconds before splitting, so 1.9996 s gives second 2 and ".000" rather
    // than a fourth millisecond digit.
    const long long total = std::llround(seconds * 1000);
    const std::time_t t = static_cast<std::time_t>(total / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    const int ms = static_cast<int>(total % 1000);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

std::string DriveGpx(const DriveMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Veltra Scope\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "  <metadata><name>" +
        Xml(map.name) + "</name></metadata>\n";
    // Waypoints come before tracks in a GPX 1.1 file.
    for (const DriveAlert& a : map.alerts) {
        if (!a.startFix) {
            continue;
        }
        out += "  <wpt lat=\"" + Degrees(a.startFix->latitude) + "\" lon=\"" +
               Degrees(a.startFix->longitude) + "\">";
        // A time of 0 or less is taken as "no time" and the element is left out.
        if (a.startFix->time > 0) {
            out += "<time>" + IsoUtc(a.startFix->time) + "</time>";
        }
        out += "<name>" + Xml(WaypointName(a)) + "</name><desc>" + Xml(Description(a, map.start)) +
               "</desc></wpt>\n";
    }
    if (!map.track.empty()) {
        out += "  <trk><name>" + Xml(map.name) + "</name><trkseg>\n";
        for (const gps::TrackPoint& p : map.track) {
            out += "    <trkpt lat=\"" + Degrees(p.fix.latitude) + "\" lon=\"" +
                   Degrees(p.fix.longitude) + "\">";
            if (p.fix.time > 0) {
                out += "<time>" + IsoUtc(p.fix.time) + "</time>";
            }
            out += "</trkpt>\n";
        }
        out += "  </trkseg></trk>\n";
    }
    return out + "</gpx>\n";
}

std::string DriveKml(const DriveMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n  <name>" +
        Xml(map.name) + "</name>\n";
    for (const DriveAlert& a : map.alerts) {
        if (!a.startFix) {
            continue;
        }
        out += "  <Placemark><name>" + Xml(WaypointName(a)) + "</name><description>" +
               Xml(Description(a, map.start)) + "</description>";
        if (a.startFix->time > 0) {
            out += "<TimeStamp><when>" + IsoUtc(a.startFix->time) + "</when></TimeStamp>";
        }
        // KML orders coordinates as longitude, latitude.
        out += "<Point><coordinates>" + Degrees(a.startFix->longitude) + "," +
               Degrees(a.startFix->latitude) + "</coordinates></Point></Placemark>\n";
    }
    if (!map.track.empty()) {
        out += "  <Placemark><name>" + Xml(map.name) +
               "</name><LineString><tessellate>1</tessellate><coordinates>\n";
        for (const gps::TrackPoint& p : map.track) {
            // One point per line inside a single coordinates element.
            out += "    " + Degrees(p.fix.longitude) + "," + Degrees(p.fix.latitude) + "\n";
        }
        out += "  </coordinates></LineString></Placemark>\n";
    }
    return out + "</Document>\n</kml>\n";
}

}  // namespace veltra::recorder
