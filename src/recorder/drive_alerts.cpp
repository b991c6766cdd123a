/*
 * Finds a drive's alerts by replaying its frames through DisplayDecoder, with AlertCollector
 * acting as its view, its alert hooks and its window. Each alert is stamped with the byte offset
 * of the frame that began or ended it, and for every frame while the decoder is in an alert its
 * bands, dots and arrows are merged in. PlaceAlerts then adds GPS fixes, and DescribeAlert(s) turn
 * alerts into text rows. AlertTable and AlertCsv lay out those rows, adding place and mark columns
 * only when some row has them.
 */
#include "recorder/drive_alerts.h"

#include <algorithm>
#include <cstdio>

#include "link/display_decoder.h"

namespace veltra::recorder {

namespace {

// Collects alerts as the decoder reports them. The window operations are
// inert: a recording never restores or hides anything.
class AlertCollector : public DisplayView, public AlertHooks, public MainWindowOps {
public:
    // Keeps the latest state; Accumulate reads it after Process returns.
    void ShowState(const DisplayState& s) override { state = s; }
    void BeginAlert() override {
        // A new alert takes the offset of the frame being processed, since FindAlerts sets now
        // before Process.
        alerts.push_back({});
        alerts.back().startAt = now;
    }
    void EndAlert() override {
        // Closes the most recently begun alert at the current frame's offset.
        alerts.back().endAt = now;
        alerts.back().ended = true;
    }
    WindowState windowState() const override { return WindowState::Normal; }
    void setWindowState(WindowState) override {}
    void bringToFront() override {}
    void show() override {}

    void Accumulate() {
        DriveAlert& a = alerts.back();
        // ORed over the alert's frames: a band lit in any one frame counts.
        for (std::size_t b = 0; b < a.bands.size(); ++b) {
            a.bands[b] = a.bands[b] || state.Band[b];
        }
        // The largest number of signal dots lit in any single frame, not a sum.
        a.peakDots =
            std::max(a.peakDots,
                     static_cast<int>(std::count(state.Signal.begin(), state.Signal.end(), true)));
        a.front = a.front || state.FrontArrow;
        a.side = a.side || state.SideArrow;
        a.rear = a.rear || state.RearArrow;
    }

    std::uint64_t now = 0;
    DisplayState state;
    std::vector<DriveAlert> alerts;
};

std::string Join(std::initializer_list<std::pair<bool, const char*>> parts) {
    std::string text;
    for (const auto& [on, name] : parts) {
        if (on) {
            text += text.empty() ? "" : " ";
            text += name;
        }
    }
    return text;
}

// Quotes a CSV field only when it needs it.
std::string CsvField(const std::string& s) {
    // "a,b" becomes "\"a,b\""; an embedded quote is doubled.
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        return s;
    }
    std::string q = "\"";
    for (char c : s) {
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return q + "\"";
}

}  // namespace

std::vector<DriveAlert> FindAlerts(const DriveIndex& drive) {
    AlertCollector c;
    DisplayDecoder decoder(c, c, c);
    for (std::size_t i = 0; i < drive.frames().size(); ++i) {
        // Set before Process so hooks fired during this frame see its offset.
        c.now = drive.frames()[i].at;
        decoder.Process(drive.frameText(i));
        // Checked after Process: each frame after which the decoder reports being in an alert is
        // merged into the newest alert.
        if (decoder.InAlert) {
            c.Accumulate();
        }
    }
    // An alert still open when the bytes run out ends at the drive's size, with ended left false.
    if (!c.alerts.empty() && !c.alerts.back().ended) {
        c.alerts.back().endAt = drive.size();
    }
    return c.alerts;
}

void PlaceAlerts(std::vector<DriveAlert>& alerts, const std::vector<gps::TrackPoint>& track) {
    for (DriveAlert& a : alerts) {
        a.startFix = gps::PlaceAt(track, a.startAt);
        a.endFix = gps::PlaceAt(track, a.endAt);
    }
}

AlertRow DescribeAlert(const DriveAlert& a, const std::optional<DriveStart>& start, bool withDate,
                       gps::SpeedUnit unit) {
    AlertRow row;
    if (start) {
        // startStamp always carries the date, joined with 'T', for programs; start carries it only
        // when withDate is set.
        row.startStamp = DateTimeAtByte(a.startAt, *start, 'T');
        row.start =
            withDate ? DateTimeAtByte(a.startAt, *start, ' ') : TimeAtByte(a.startAt, start);
    } else {
        row.start = row.startStamp = TimeAtByte(a.startAt, start);
    }
    // Tenths by integer division, truncated rather than rounded: 2.57 seconds' worth of bytes
    // shows as "2.5".
    const std::uint64_t tenths = (a.endAt - a.startAt) * 10 / kBytesPerSecond;
    row.duration = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    row.bands = Join(
        {{a.bands[kX], "X"}, {a.bands[kK], "K"}, {a.bands[kKa], "Ka"}, {a.bands[kLaser], "Laser"}});
    row.peakDots = a.peakDots;
    row.arrows = Join({{a.front, "front"}, {a.side, "side"}, {a.rear, "rear"}});
    row.mark = a.mark;
    // Only the start fix feeds the row; endFix is not shown.
    if (a.startFix) {
        row.place.latitude = gps::DegreesText(a.startFix->latitude);
        row.place.longitude = gps::DegreesText(a.startFix->longitude);
        if (a.startFix->speed) {
            row.place.speed = gps::SpeedText(*a.startFix->speed, unit);
        }
        if (a.startFix->track) {
            row.place.heading = gps::HeadingText(*a.startFix->track);
        }
    }
    return row;
}

std::vector<AlertRow> DescribeAlerts(const std::vector<DriveAlert>& alerts,
                                     const std::optional<DriveStart>& start,
                                     std::uint64_t driveSize, gps::SpeedUnit unit) {
    // Decided once per drive, so every row shows the date or none does and the column lines up.
    const bool withDate = start && SpansDays(driveSize, *start);
    std::vector<AlertRow> rows;
    rows.reserve(alerts.size());
    for (const DriveAlert& a : alerts) {
        rows.push_back(DescribeAlert(a, start, withDate, unit));
    }
    return rows;
}

std::string AlertTable(const std::vector<AlertRow>& rows) {
    if (rows.empty()) {
        return "No alerts.\n";
    }
    // A start with its date is wider than the column's usual ten.
    int width = 10;
    for (const AlertRow& r : rows) {
        // The column is as wide as the longest start plus two, and never narrower than 10.
        width = std::max(width, static_cast<int>(r.start.size()) + 2);
    }
    const bool places = AnyPlace(rows);
    const bool marks = AnyMark(rows);
    // Empty fields print as "-" so a row's columns do not shift.
    auto dash = [](const std::string& s) { return s.empty() ? "-" : s.c_str(); };
    // snprintf cuts a longer row at the buffer's end instead of writing past it.
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %9s  %-14s %4s  %-16s", width, "Start", "Duration",
                  "Bands", "Peak", "Arrows");
    std::string header = line;
    if (places) {
        header += " Latitude     Longitude     Speed  Heading";
    }
    if (marks) {
        header += std::string(places ? "  " : " ") + kMarkHeader;
    }
    std::string text;
    auto endLine = [&text](std::string l) {
        // Drops the padding the left-justified last column leaves behind.
        while (!l.empty() && l.back() == ' ') {
            l.pop_back();
        }
        text += l + "\n";
    };
    endLine(header);
    for (const AlertRow& r : rows) {
        std::snprintf(line, sizeof line, "%-*s %9s  %-14s %4d  %-16s", width, r.start.c_str(),
                      (r.duration + " s").c_str(), dash(r.bands), r.peakDots, dash(r.arrows));
        std::string l = line;
        if (places) {
            std::snprintf(line, sizeof line, " %-12s %-12s %6s  %-7s", dash(r.place.latitude),
                          dash(r.place.longitude), dash(r.place.speed), dash(r.place.heading));
            l += line;
        }
        if (marks) {
            // The mark goes last, unpadded, so it can be any length.
            l += std::string(places ? "  " : " ") + dash(r.mark);
        }
        endLine(l);
    }
    return text;
}

bool AnyPlace(const std::vector<AlertRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const AlertRow& r) { return !r.place.latitude.empty(); });
}

std::vector<std::string> PlaceHeaders(gps::SpeedUnit unit) {
    return {"Latitude", "Longitude", "Speed (" + std::string(gps::SpeedUnitText(unit)) + ")",
            "Heading (degrees)"};
}

bool AnyMark(const std::vector<AlertRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const AlertRow& r) { return !r.mark.empty(); });
}

std::string AlertCsv(const std::vector<AlertRow>& rows, gps::SpeedUnit unit) {
    const bool places = AnyPlace(rows);
    const bool marks = AnyMark(rows);
    std::string text = "Start,Duration (s),Bands,Peak dots,Arrows";
    if (places) {
        for (const std::string& h : PlaceHeaders(unit)) {
            text += "," + h;
        }
    }
    if (marks) {
        text += std::string(",") + kMarkHeader;
    }
    text += "\r\n";
    for (const AlertRow& r : rows) {
        text += CsvField(r.startStamp) + "," + r.duration + "," + CsvField(r.bands) + "," +
                std::to_string(r.peakDots) + "," + CsvField(r.arrows);
        if (places) {
            // The place fields are not passed through CsvField, unlike the start, bands, arrows
            // and mark.
            text += "," + r.place.latitude + "," + r.place.longitude + "," + r.place.speed + "," +
                    r.place.heading;
        }
        if (marks) {
            text.append(",").append(CsvField(r.mark));
        }
        text += "\r\n";
    }
    return text;
}

std::uint64_t SeekBefore(const DriveAlert& alert) {
    // Guards the unsigned subtraction: an alert in the first second seeks to 0.
    return alert.startAt > kBytesPerSecond ? alert.startAt - kBytesPerSecond : 0;
}

}  // namespace veltra::recorder
