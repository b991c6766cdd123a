#pragma once
// The alerts of a recorded drive, found by the program's own decoder (an
// alert lasts while signal dot 0 is lit), and the list the program and
// veltrascope-decode show for them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gps/gps_status.h"
#include "gps/track_file.h"
#include "recorder/drive_index.h"
#include "recorder/drive_name.h"

namespace veltra::recorder {

struct DriveAlert {
    std::uint64_t startAt = 0;  // bytes received when the alert began
    std::uint64_t endAt = 0;    // ... when it ended; the drive's size when it had not
    bool ended = false;
    std::array<bool, 4> bands{};  // by Band: Laser, Ka, K, X
    int peakDots = 0;             // most signal dots lit at once
    bool front = false, side = false, rear = false;
    // Where it began (with speed and heading) and ended, from the drive's
    // track: nothing when no fix had arrived within two seconds before.
    std::optional<gps::Fix> startFix, endFix;
    // What the program did about it on the live drive ("locked out", "muted,
    // slow"; see alert_marks.h); empty when nothing.
    std::string mark;
};

std::vector<DriveAlert> FindAlerts(const DriveIndex& drive);
// Gives each alert its places from the drive's track.
void PlaceAlerts(std::vector<DriveAlert>& alerts, const std::vector<gps::TrackPoint>& track);

// An alert's start as the list shows it: degrees with 6 decimals, the speed
// whole in the unit asked for, the heading in whole degrees.
struct AlertPlace {
    std::string latitude, longitude, speed, heading;
};

// One row of the list, as both the window and the command line show it.
struct AlertRow {
    // As people read it: the time of day, "HH:MM:SS" (see TimeAtByte), with
    // the date before it, "YYYY-MM-DD HH:MM:SS", when the drive runs past
    // midnight; the time into the drive, "+H:MM:SS", when its start is not
    // known.
    std::string start;
    // As programs read it: the ISO 8601 local date and time,
    // "YYYY-MM-DDTHH:MM:SS"; the time into the drive as above when the start
    // is not known.
    std::string startStamp;
    std::string duration;  // seconds, one decimal
    std::string bands;     // "X K Ka Laser" order, blank separated
    int peakDots = 0;
    std::string arrows;  // "front side rear", blank separated
    // Where it began; empty when unknown.
    AlertPlace place = {};
    std::string mark = {};  // as DriveAlert::mark
};

// `withDate`: the drive spans more than one day, so `start` carries the date.
AlertRow DescribeAlert(const DriveAlert& alert, const std::optional<DriveStart>& start,
                       bool withDate, gps::SpeedUnit unit = gps::SpeedUnit::Kmh);
// The rows of every alert of a drive of `driveSize` bytes.
std::vector<AlertRow> DescribeAlerts(const std::vector<DriveAlert>& alerts,
                                     const std::optional<DriveStart>& start,
                                     std::uint64_t driveSize,
                                     gps::SpeedUnit unit = gps::SpeedUnit::Kmh);

// Whether any row has a place: the list, the table and the CSV carry the
// place columns (latitude, longitude, speed, heading) only for a drive with
// a track.
bool AnyPlace(const std::vector<AlertRow>& rows);
std::vector<std::string> PlaceHeaders(gps::SpeedUnit unit);
// Whether any row has a mark: the "Muted" column is carried, last, only then.
bool AnyMark(const std::vector<AlertRow>& rows);
inline constexpr const char* kMarkHeader = "Muted";

// A table for people, a header line first; "No alerts." when there are none.
std::string AlertTable(const std::vector<AlertRow>& rows);
// CSV with a header line, lines ending in CR LF as spreadsheets expect; the
// start as `startStamp`.
std::string AlertCsv(const std::vector<AlertRow>& rows, gps::SpeedUnit unit = gps::SpeedUnit::Kmh);

// Where to seek to look at an alert: a second before it began.
std::uint64_t SeekBefore(const DriveAlert& alert);

}  // namespace veltra::recorder
