#pragma once
// Lockouts to and from files other programs read and write: CSV (one
// lockout a line, with a header naming the columns) and GPX 1.1 waypoints.
//
// Imports take what they can from a foreign file: columns in any order
// ("lat"/"latitude", "lon"/"lng"/"longitude", "band", "heading"/"course"),
// comma or semicolon separated; GPX waypoints with the band in <type> or
// leading the name. A lockout without a band is made for K and for X. What
// is imported is the user's own (never unlearned) unless the file says
// "learned". Rows that make no sense are counted and skipped.

#include <string>
#include <string_view>
#include <vector>

#include "lockouts/lockout.h"

namespace veltra::lockouts {

struct Imported {
    std::vector<Lockout> lockouts;
    int skipped = 0;    // rows or waypoints that made no sense
    std::string error;  // why nothing could be read at all; empty otherwise
};

// No file holds more than this many lockouts, so a huge file cannot take
// all the memory.
inline constexpr std::size_t kMaxImported = 1'000'000;

std::string ExportCsv(const std::vector<Lockout>& lockouts);
Imported ImportCsv(std::string_view text);
std::string ExportGpx(const std::vector<Lockout>& lockouts);
Imported ImportGpx(std::string_view text);
// By the text's look: GPX when it opens with an XML tag, CSV otherwise.
Imported ImportAny(std::string_view text);

// "2027-01-15T08:00:00Z" from UTC seconds ("" for 0, unknown), and back;
// nothing for another
// text (fractions of seconds are read and dropped).
std::string IsoTime(double utcSeconds);
std::optional<double> ParseIsoTime(std::string_view text);

}  // namespace veltra::lockouts
