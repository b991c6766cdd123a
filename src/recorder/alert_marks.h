#pragma once
// What the program did about an alert of a live drive ("locked out",
// "locked out, then K", "muted, slow"), kept beside the drive in
// "NAME.vsmarks" so that the alert list, made from the drive's bytes
// afterwards, can show it.
//
// A line per mark, "OFFSET MARK\n": OFFSET the drive's bytes received when
// the alert began, in decimal. A mark that changes during its alert gets a
// new line; the last line for an alert holds. Each line goes out in one
// append, so a program killed at any moment leaves every line but perhaps a
// torn last one, which the reader drops for its missing end of line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/drive_alerts.h"

namespace veltra::recorder {

inline constexpr std::string_view kMarksSuffix = ".vsmarks";

struct AlertMark {
    std::uint64_t at = 0;
    std::string text;
    bool operator==(const AlertMark&) const = default;
};

// "2024-05-01_14-03-22.vsmarks" for "2024-05-01_14-03-22.vsdrive"; any
// other name gets the suffix added.
std::string MarksPathFor(const std::string& drivePath);

// The line for `mark`; line breaks and control characters in its text
// become blanks.
std::string EncodeMarkLine(const AlertMark& mark);
// The marks of a file's text: lines that are not "OFFSET MARK\n" (a torn
// last line, a hand-edited or foreign file) are passed over.
std::vector<AlertMark> DecodeMarks(std::string_view text);
// Nothing when the file is missing or unreadable: a drive without marks.
std::vector<AlertMark> ReadMarksFile(const std::string& path);

// Gives each mark to the alert that had begun last when it was written: the
// program writes it at once, while the bytes that began the alert are the
// newest it has. Later marks of an alert replace earlier ones.
void MarkAlerts(std::vector<DriveAlert>& alerts, const std::vector<AlertMark>& marks);

}  // namespace veltra::recorder
