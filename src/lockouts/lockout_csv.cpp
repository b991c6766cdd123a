// CSV: a header line naming the columns, then one lockout a line. Fields
// may be quoted ("..." with "" for a quote), as spreadsheets write them.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "lockouts/import_rows.h"
#include "lockouts/lockout_files.h"
#include "settings/settings.h"

namespace veltra::lockouts {

namespace {

// The fields of one record from `text` at `pos`, which moves past it. A
// quoted field may hold separators and line breaks.
std::vector<std::string> Record(std::string_view text, std::size_t& pos, char sep) {
    // Starts with one empty field, so an empty line returns a single empty string, which is the
    // shape ImportCsv treats as a blank line.
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, so "a""b" gives a"b. A lone quote only
            // ends quoting, and text after it joins the same field: "ab"c gives abc.
            if (c == '"' && pos < text.size() && text[pos] == '"') {
                fields.back() += '"';
                ++pos;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == sep) {
            fields.emplace_back();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// Also drops spaces, underscores and tabs, so "First Seen", "first_seen" and "FIRSTSEEN" all
// become "firstseen".
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '_' && c != '\t') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

}  // namespace

std::string ExportCsv(const std::vector<Lockout>& lockouts) {
    // Lower turns these names into the ones ImportCsv looks for, such as first_seen to firstseen,
    // so an exported file reads back. Clean passes, last counted and locked are not written, and
    // AddRow resets them on import.
    std::string out = "band,latitude,longitude,heading,origin,passes,first_seen,last_seen\n";
    for (const Lockout& l : lockouts) {
        out.append(BandName(l.band)).append(",");
        out.append(FixedNumber(l.place.latitude, 6)).append(",");
        out.append(FixedNumber(l.place.longitude, 6)).append(",");
        // A lockout without a heading gets an empty field, which ImportCsv reads back as no
        // heading. Headings are written as whole degrees.
        out.append(l.heading ? FixedNumber(*l.heading, 0) : "").append(",");
        out.append(l.origin == Origin::User ? "user" : "learned").append(",");
        out.append(std::to_string(l.passes)).append(",");
        out.append(IsoTime(l.firstSeen)).append(",");
        out.append(IsoTime(l.lastSeen)).append("\n");
    }
    return out;
}

Imported ImportCsv(std::string_view text) {
    Imported result;
    // These three leading bytes are dropped so they do not become part of the first column's name.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const std::size_t eol = text.find('\n');
    const std::string_view first = text.substr(0, eol);
    // ';' is chosen only when the first raw line has a semicolon and no comma. "lat;lon" picks
    // ';', but "lat;lon,x" picks ','.
    const char sep =
        first.find(',') == std::string_view::npos && first.find(';') != std::string_view::npos
            ? ';'
            : ',';
    std::size_t pos = 0;
    const auto header = Record(text, pos, sep);
    enum Column { Band, Lat, Lon, Heading, Origin, Passes, First, Last, Count };
    std::array<std::optional<std::size_t>, Count> at;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = Lower(header[i]);
        // Keeps the first column of each kind, so with both "lat" and "latitude" the leftmost one
        // wins.
        auto set = [&](Column c) {
            if (!at[c]) {
                at[c] = i;
            }
        };
        if (name == "band") {
            set(Band);
        } else if (name == "lat" || name == "latitude") {
            set(Lat);
        } else if (name == "lon" || name == "lng" || name == "long" || name == "longitude") {
            set(Lon);
        } else if (name == "heading" || name == "course" || name == "bearing") {
            set(Heading);
        } else if (name == "origin") {
            set(Origin);
        } else if (name == "passes") {
            set(Passes);
        } else if (name == "firstseen") {
            set(First);
        } else if (name == "lastseen") {
            set(Last);
        }
    }
    // Only latitude and longitude are required. Without a band column every row gets "" and so
    // becomes both K and X.
    if (!at[Lat] || !at[Lon]) {
        result.error = "no latitude and longitude columns in the first line";
        return result;
    }
    while (pos < text.size()) {
        const auto row = Record(text, pos, sep);
        auto field = [&](Column c) -> std::string_view {
            // A row shorter than the header reads its missing columns as empty.
            return at[c] && *at[c] < row.size() ? std::string_view(row[*at[c]]) : "";
        };
        // A blank line is passed over without being counted as skipped.
        if (row.size() == 1 && row[0].find_first_not_of(" \t") == std::string::npos) {
            continue;  // a blank line
        }
        const auto lat = settings::ParseNumber(field(Lat));
        const auto lon = settings::ParseNumber(field(Lon));
        if (!lat || !lon) {
            ++result.skipped;
            continue;
        }
        Lockout l;
        l.place = {*lat, *lon};
        // An empty heading means none. A heading that is present but not a number skips the whole
        // row instead of importing it without a direction.
        if (!field(Heading).empty()) {
            const auto heading = settings::ParseNumber(field(Heading));
            if (!heading) {
                ++result.skipped;
                continue;
            }
            l.heading = heading;
        }
        // Any text other than "learned" (in any case, with spaces and underscores ignored) is
        // taken as User, including an empty or missing column.
        l.origin = Lower(field(Origin)) == "learned" ? Origin::Learned : Origin::User;
        // An unreadable value, or one outside 0 to 1e6, leaves passes at 0. Fractions are
        // truncated, so 3.7 gives 3.
        if (auto passes = settings::ParseNumber(field(Passes));
            passes && *passes >= 0 && *passes < 1e6) {
            l.passes = static_cast<int>(*passes);
        }
        l.firstSeen = ParseIsoTime(field(First)).value_or(0);
        // A missing last time falls back to the first time, and with both missing both are 0.
        l.lastSeen = ParseIsoTime(field(Last)).value_or(l.firstSeen);
        std::string band(field(Band));
        // Spaces are removed before the band is looked up, so " K a " becomes "Ka".
        band.erase(std::remove(band.begin(), band.end(), ' '), band.end());
        AddRow(result, band, l);
    }
    return result;
}

}  // namespace veltra::lockouts
