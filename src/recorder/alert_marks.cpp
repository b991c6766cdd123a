/*
 * Writes and reads the marks file kept beside a drive. MarksPathFor derives its path,
 * EncodeMarkLine makes one "OFFSET MARK" line per mark, and DecodeMarks parses the file's text
 * back while skipping malformed lines. MarkAlerts hangs each decoded mark on the alert whose start
 * offset precedes it. The encoder and decoder share the length limit and the control-character
 * rule.
 */
#include "recorder/alert_marks.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace veltra::recorder {

namespace {
// A mark is a few words; a longer line is no mark of ours.
constexpr std::size_t kMaxMarkLength = 200;
}  // namespace

std::string MarksPathFor(const std::string& drivePath) {
    constexpr std::string_view kDrive = ".vsdrive";
    std::string base = drivePath;
    // "a.vsdrive" gives "a.vsmarks"; "a" gives "a.vsmarks" too.
    if (base.ends_with(kDrive)) {
        base.resize(base.size() - kDrive.size());
    }
    return base + std::string(kMarksSuffix);
}

std::string EncodeMarkLine(const AlertMark& mark) {
    // Truncated first so the text fits the decoder's limit; replacing control characters also
    // removes any newline that would split the line.
    std::string text = mark.text.substr(0, kMaxMarkLength);
    std::ranges::replace_if(
        text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return std::to_string(mark.at) + " " + text + "\n";
}

std::vector<AlertMark> DecodeMarks(std::string_view text) {
    std::vector<AlertMark> marks;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            break;  // torn: the program died while writing it
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        AlertMark mark;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), mark.at);
        // Skips lines without a leading number, with a number too large for 64 bits, or without a
        // blank after it: "12 x" is kept, while "12x" and "12" are skipped.
        if (error != std::errc{} || rest == line.data() + line.size() || *rest != ' ') {
            continue;
        }
        mark.text.assign(rest + 1, line.data() + line.size());
        // The same checks the encoder guarantees; a "\r" left by CR LF line ends makes a line fail
        // them.
        if (mark.text.empty() || mark.text.size() > kMaxMarkLength ||
            std::ranges::any_of(mark.text, [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) {
            continue;
        }
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::vector<AlertMark> ReadMarksFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return DecodeMarks(text);
}

void MarkAlerts(std::vector<DriveAlert>& alerts, const std::vector<AlertMark>& marks) {
    for (const AlertMark& m : marks) {
        // The alerts are in the order they began.
        auto after = std::ranges::upper_bound(alerts, m.at, {}, &DriveAlert::startAt);
        if (after != alerts.begin()) {
            std::prev(after)->mark = m.text;
        }
    }
}

}  // namespace veltra::recorder
