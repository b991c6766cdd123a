/*
 * Produces the decode tool's two drive reports. PrintAlerts loads a recording and indexes its
 * display frames. It finds the alerts, gives them places from the track file and lockout notes
 * from the marks file beside the recording, then prints the rows as a table or as CSV. PrintMap
 * loads the drive as a map and prints it as GPX or KML. Both return 2 when loading fails or the
 * output cannot be flushed, otherwise 0.
 */
#include "alert_command.h"

#include <variant>

#include "gps/track_file.h"
#include "recorder/alert_marks.h"
#include "recorder/drive_alerts.h"
#include "recorder/drive_file.h"
#include "recorder/drive_map.h"

namespace veltra::decode {

int PrintAlerts(const std::string& file, bool csv, std::ostream& out, std::ostream& errors) {
    auto loaded = recorder::LoadDrive(file);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        errors << "veltrascope-decode: " << *problem << "\n";
        return 2;
    }
    auto& drive = std::get<recorder::LoadedDrive>(loaded);
    const auto start = drive.start;
    const recorder::DriveIndex index(std::move(drive.bytes));
    // An empty frame list only adds a note on the error stream; the empty list is still printed
    // and the status stays 0.
    if (index.frames().empty()) {
        // Not an error: an empty list is the answer, but say why it is empty.
        errors << "veltrascope-decode: \"" << file << "\" holds no display frames (" << index.size()
               << " bytes)\n";
    }
    auto alerts = recorder::FindAlerts(index);
    recorder::PlaceAlerts(alerts, gps::ReadTrackFile(gps::TrackPathFor(file)));
    recorder::MarkAlerts(alerts, recorder::ReadMarksFile(recorder::MarksPathFor(file)));
    const auto rows = recorder::DescribeAlerts(alerts, start, index.size());
    out << (csv ? recorder::AlertCsv(rows) : recorder::AlertTable(rows));
    // The flush is what reveals a failed write, such as a closed pipe or a full disk, so the
    // status can become 2.
    if (!out.flush()) {
        errors << "veltrascope-decode: cannot write the output\n";
        return 2;
    }
    return 0;
}

int PrintMap(const std::string& file, bool kml, std::ostream& out, std::ostream& errors) {
    std::string problem;
    const auto map = recorder::LoadDriveMap(file, problem);
    if (!map) {
        errors << "veltrascope-decode: " << problem << "\n";
        return 2;
    }
    // A missing track is only a warning; the map is still written and the status is 0.
    if (map->track.empty()) {
        errors << "veltrascope-decode: \"" << file << "\" has no track beside it\n";
    }
    out << (kml ? recorder::DriveKml(*map) : recorder::DriveGpx(*map));
    if (!out.flush()) {
        errors << "veltrascope-decode: cannot write the output\n";
        return 2;
    }
    return 0;
}

}  // namespace veltra::decode
