#pragma once
// The mute pulses a program sent, read from an strace log of its ioctl
// calls (strace -f -tt or -ttt, with its openat calls or -y), and the test's own clock in the
// same terms, so that the two can be set side by side.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace veltra::e2e {

// A change of DTR on the port: when (in the log's terms: seconds of the day
// for -tt, seconds since 1970 for -ttt), and 'S' for raised or 'C' for
// lowered.
struct DtrChange {
    double at;
    char what;
};

// The DTR changes on `device` in the log: those of the descriptor that
// opened the device, or of calls that name it (strace -y).
std::vector<DtrChange> DtrChanges(const std::string& trace, const std::string& device);

// The times at which DTR was raised and lowered again: the mute pulses.
// Opening the port lowers DTR, which is no pulse.
std::vector<std::pair<double, double>> Pulses(const std::vector<DtrChange>& changes);

// The local time of day in seconds, as strace -tt prints it.
double TimeOfDay(std::chrono::system_clock::time_point t);
// Seconds since 1970, as strace -ttt prints them.
double EpochSeconds(std::chrono::system_clock::time_point t);

}  // namespace veltra::e2e
