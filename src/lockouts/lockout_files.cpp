/*
 * Converts between UTC seconds and ISO 8601 text for the lockout files, and sends imported text to
 * the GPX or CSV reader by the first character it shows. IsoTime writes what the exports store and
 * ParseIsoTime reads it back, so an exported time comes back as the same whole second.
 */
#include "lockouts/lockout_files.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "platform/text.h"

namespace veltra::lockouts {

std::string IsoTime(double utcSeconds) {
    // Zero, negative, non-finite or too-large times all give the empty text that marks an unknown
    // time, so the exporters can leave the field out.
    if (!std::isfinite(utcSeconds) || utcSeconds <= 0 || utcSeconds > 253402300799.0) {
        return "";
    }
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::optional<double> ParseIsoTime(std::string_view text) {
    text = TrimBlanks(text);
    // YYYY-MM-DDTHH:MM:SS[.fff]Z
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':' ||
        text.back() != 'Z') {
        return std::nullopt;
    }
    // Reads exactly n digits at `at`; anything else gives -1, which the range checks below then
    // reject.
    auto field = [&](std::size_t at, std::size_t n) -> int {
        int v = 0;
        auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, v);
        return ec == std::errc{} && end == text.data() + at + n ? v : -1;
    };
    std::tm tm{};
    tm.tm_year = field(0, 4) - 1900;
    tm.tm_mon = field(5, 2) - 1;
    tm.tm_mday = field(8, 2);
    tm.tm_hour = field(11, 2);
    tm.tm_min = field(14, 2);
    tm.tm_sec = field(17, 2);
    if (tm.tm_year < 0 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 ||
        tm.tm_sec > 60) {
        return std::nullopt;
    }
    // What lies between the seconds and the final Z: either empty or a dot followed by digits, as
    // ".250" in "08:00:00.250Z". It is checked, then dropped.
    const std::string_view rest = text.substr(19, text.size() - 20);
    if (!rest.empty() &&
        (rest.front() != '.' || rest.size() < 2 ||
         rest.substr(1).find_first_not_of("0123456789") != std::string_view::npos)) {
        return std::nullopt;
    }
    return static_cast<double>(timegm(&tm));
}

Imported ImportAny(std::string_view text) {
    std::string_view head = TrimBlanks(text);
    // A three-byte prefix some files open with is skipped before the first character is judged.
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    while (!head.empty() && (head.front() == '\n' || head.front() == ' ')) {
        head.remove_prefix(1);
    }
    // The untrimmed text is passed on, so each reader gets the whole file and does its own
    // trimming.
    return head.starts_with('<') ? ImportGpx(text) : ImportCsv(text);
}

}  // namespace veltra::lockouts
