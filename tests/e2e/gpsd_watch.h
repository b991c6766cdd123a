#pragma once
// A client of gpsd beside the program's own: it watches the same reports
// the program gets, at the same moment, so that a test can act when the
// car is at a place rather than guess it from the clock.

#include <chrono>
#include <optional>
#include <string>

namespace veltra::e2e {

// One report of the receiver's fix (gpsd's TPV) with a position.
struct Tpv {
    double latitude = 0, longitude = 0;
    std::optional<double> track;  // degrees from true north
    std::optional<double> error;  // metres: eph, or from epx and epy
    std::string time;             // the fix's own UTC time, as gpsd gives it
};

class GpsdWatch {
public:
    explicit GpsdWatch(int port);
    ~GpsdWatch();
    GpsdWatch(const GpsdWatch&) = delete;
    GpsdWatch& operator=(const GpsdWatch&) = delete;

    bool connected() const { return fd_ >= 0; }
    // The newest report that came since the last call (older ones that
    // queued up meanwhile are passed over: the car is where the newest
    // says), waiting up to `timeout` for one; nothing when none came, or
    // gpsd has gone.
    std::optional<Tpv> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reports with a position that had no error estimate, so far.
    int withoutError() const { return withoutError_; }

private:
    int fd_ = -1;
    std::string pending_;
    int withoutError_ = 0;
};

// Metres from the report's place to (`latitude`, `longitude`).
double MetresTo(const Tpv& at, double latitude, double longitude);
// Whether the report's heading lies within `slack` degrees of `heading`.
bool Heading(const Tpv& at, double heading, double slack = 45);

}  // namespace veltra::e2e
