/*
 * Finds the port's descriptor from its openat in an strace log, then collects each TIOCMBIS or
 * TIOCMBIC of DTR made on that descriptor, or on calls that strace -y tagged with the device's
 * path, as a timed change. Pulses pairs each raise with the lowering right after it, and TimeOfDay
 * and EpochSeconds put the test's own clock in the log's -tt or -ttt terms.
 */
#include "e2e/dtr_trace.h"

#include <ctime>
#include <regex>

namespace veltra::e2e {

std::vector<DtrChange> DtrChanges(const std::string& trace, const std::string& device) {
    // The port's descriptor: from its openat, or named in each call (-y).
    std::smatch m;
    // "(none)" never equals a run of digits, so without an openat only calls tagged by -y can
    // count.
    std::string fd = "(none)";
    if (std::regex_search(trace, m,
                          std::regex("openat\\([^\"]*\"" + device + "\"[^)]*\\) = ([0-9]+)"))) {
        fd = m[1];
    }
    // "12:34:56.789012" (-tt) or "1797122081.655633" (-ttt).
    const std::regex change(
        "(?:([0-9]+):([0-9]+):([0-9.]+)|([0-9]+\\.[0-9]+)) "
        "ioctl\\(([0-9]+)(?:<([^>]*)>)?, TIOCMBI([SC]), \\[TIOCM_DTR\\]\\)");
    std::vector<DtrChange> changes;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), change);
         it != std::sregex_iterator(); ++it) {
        const auto& c = *it;
        // A call tagged by -y is judged by its path, an untagged one by its descriptor number.
        if (c[6].matched ? c[6] != device : c[5] != fd) {
            continue;
        }
        // For -tt, "12:34:56.789012" gives 12*3600 + 34*60 + 56.789012 = 45296.789012.
        const double at = c[4].matched
                              ? std::stod(c[4])
                              : std::stoi(c[1]) * 3600.0 + std::stoi(c[2]) * 60.0 + std::stod(c[3]);
        changes.push_back({at, c[7].str()[0]});
    }
    return changes;
}

std::vector<std::pair<double, double>> Pulses(const std::vector<DtrChange>& changes) {
    std::vector<std::pair<double, double>> pulses;
    // Only a raise directly followed by a lowering is a pulse: C,S,C gives one pulse, and a lone C
    // or S,S gives none.
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        if (changes[i].what == 'S' && changes[i + 1].what == 'C') {
            pulses.emplace_back(changes[i].at, changes[i + 1].at);
        }
    }
    return pulses;
}

double TimeOfDay(std::chrono::system_clock::time_point t) {
    const std::time_t whole = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&whole, &local);
    const auto fraction = t - std::chrono::system_clock::from_time_t(whole);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           std::chrono::duration<double>(fraction).count();
}

double EpochSeconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace veltra::e2e
