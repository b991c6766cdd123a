/*
 * Converts between a drive's start time and its file name, "YYYY-MM-DD_HH-MM-SS[_N].vsdrive", and
 * turns byte offsets into times using kBytesPerSecond. TimeAtByte gives the time of day, or the
 * time into the drive when the start is unknown. DateTimeAtByte adds the date, moving on past
 * midnight through DayAfter, and SpansDays tells whether a drive crosses midnight. Offsets become
 * whole seconds by integer division throughout.
 */
#include "recorder/drive_name.h"

#include <chrono>
#include <cstdio>

namespace veltra::recorder {

namespace {

// Reads exactly `digits` decimal digits at `pos`.
std::optional<int> Digits(std::string_view s, std::size_t pos, std::size_t digits) {
    // Bounds are checked before any digit is read; Digits("12a", 0, 2) gives 12.
    if (pos + digits > s.size()) {
        return std::nullopt;
    }
    int n = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return std::nullopt;
        }
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::uint64_t SecondOfDay(const DriveStart& s) {
    const auto seconds = static_cast<std::uint64_t>(s.second);
    // 14:03:22 gives 14·3600 + 3·60 + 22 = 50602.
    return static_cast<std::uint64_t>(s.hour) * 3600 + static_cast<std::uint64_t>(s.minute) * 60 +
           seconds;
}

// The day `days` after the start's. Counted from the first of its month, so
// that a name's day the month does not have (the 31st of April) moves on to
// the next month instead of giving an undefined date.
std::chrono::year_month_day DayAfter(const DriveStart& s, std::uint64_t days) {
    using namespace std::chrono;
    // From the first of the month, adding day − 1 and then days: April 31 becomes May 1.
    const sys_days first = year{s.year} / month{static_cast<unsigned>(s.month)} / 1;
    return year_month_day{first + std::chrono::days{s.day - 1} +
                          std::chrono::days{static_cast<long>(days)}};
}

}  // namespace

std::string DriveFileName(const DriveStart& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", s.year, s.month, s.day,
                  s.hour, s.minute, s.second);
    std::string name = text;
    // Serial 0 means none, and no "_N" is written.
    if (s.serial > 0) {
        name += '_';
        name += std::to_string(s.serial);
    }
    return name + std::string(kDriveSuffix);
}

std::optional<DriveStart> ParseDriveFileName(std::string_view name) {
    if (!name.ends_with(kDriveSuffix)) {
        return std::nullopt;
    }
    name.remove_suffix(kDriveSuffix.size());
    // 0123456789012345678
    // 2024-05-01_14-03-22
    if (name.size() < 19 || name[4] != '-' || name[7] != '-' || name[10] != '_' ||
        name[13] != '-' || name[16] != '-') {
        return std::nullopt;
    }
    DriveStart s;
    const auto year = Digits(name, 0, 4), month = Digits(name, 5, 2), day = Digits(name, 8, 2),
               hour = Digits(name, 11, 2), minute = Digits(name, 14, 2),
               second = Digits(name, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    s = {*year, *month, *day, *hour, *minute, *second, 0};
    if (name.size() > 19) {
        const std::string_view rest = name.substr(20);
        // A name of exactly 20 characters leaves rest empty and is rejected; the serial has 1 to 6
        // digits, so it fits an int.
        if (name[19] != '_' || rest.empty() || rest.size() > 6) {
            return std::nullopt;
        }
        const auto serial = Digits(rest, 0, rest.size());
        // "_0" is rejected; "_000001" is read as serial 1, which DriveFileName writes back as
        // "_1".
        if (!serial || *serial < 1) {
            return std::nullopt;
        }
        s.serial = *serial;
    }
    return s;
}

std::string ClockText(std::uint64_t secondsOfDay) {
    // Wraps past midnight: 86400 + 3661 gives "01:01:01".
    const std::uint64_t t = secondsOfDay % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(t / 3600),
                  static_cast<unsigned>(t / 60 % 60), static_cast<unsigned>(t % 60));
    return text;
}

std::string ElapsedText(std::uint64_t seconds) {
    char text[32];
    // Hours are not wrapped: 90061 gives "25:01:01".
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

std::string TimeAtByte(std::uint64_t offset, const std::optional<DriveStart>& start) {
    // Whole seconds, truncated.
    const std::uint64_t into = offset / kBytesPerSecond;
    if (!start) {
        // Appended rather than prefixed: g++ 12 at -O3 reports a false overlap
        // for a literal put in front of a temporary string.
        std::string text(1, '+');
        text += ElapsedText(into);
        return text;
    }
    return ClockText(SecondOfDay(*start) + into);
}

std::string DateTimeAtByte(std::uint64_t offset, const DriveStart& start, char separator) {
    const std::uint64_t t = SecondOfDay(start) + offset / kBytesPerSecond;
    // t / 86400 is the number of midnights passed since the start.
    const auto date = DayAfter(start, t / 86400);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    std::string out = text;
    out += separator;
    return out + ClockText(t);
}

bool SpansDays(std::uint64_t size, const DriveStart& start) {
    // The offset of the last byte; an empty drive is treated as offset 0. A start at 23:59:30 with
    // more than 30 seconds of bytes spans days.
    const std::uint64_t last = size > 0 ? size - 1 : 0;
    return (SecondOfDay(start) + last / kBytesPerSecond) / 86400 > 0;
}

}  // namespace veltra::recorder
