#pragma once
// A position from the GPS receiver, and the one question everything else
// asks of the receiver: where were we just now? A fix is only worth using
// while it is fresh; an old one is never passed off as the present.

#include <cstdint>
#include <optional>

namespace veltra::gps {

enum class FixMode { TwoD = 2, ThreeD = 3 };

struct Fix {
    FixMode mode = FixMode::TwoD;
    // The fix's own UTC time, seconds since 1970 (fractions kept); 0 when
    // the receiver gave none.
    double time = 0;
    double latitude = 0;          // degrees, north positive
    double longitude = 0;         // degrees, east positive
    std::optional<double> speed;  // metres a second over ground
    std::optional<double> track;  // degrees from true north, 0 .. 360
    std::optional<double> error;  // metres, horizontal, as the receiver estimates it
    bool operator==(const Fix&) const = default;
};

// Holds the newest fix with the time it arrived on the monotonic clock, so a
// receiver's clock that is off, or a replayed log from years ago, never
// hides a position, and a receiver that went quiet never leaves a stale one.
class FixKeeper {
public:
    // A fix older than this (by arrival) counts as none.
    static constexpr std::int64_t kFreshMs = 2000;

    // A fix that arrived at `arrivedMs` on the monotonic clock.
    void Receive(const Fix& fix, std::int64_t arrivedMs);
    // The receiver reports no fix (or gpsd is gone): nothing is current.
    void Lose();
    // The newest fix received at most kFreshMs before `nowMs`; nothing
    // otherwise (also for one that seems to come from the future).
    std::optional<Fix> Freshest(std::int64_t nowMs) const;
    // The newest fix however old, and when it arrived: for those who judge
    // its age by their own limit (lockouts' "LockoutFixAge").
    const std::optional<Fix>& Newest() const { return fix_; }
    std::int64_t arrivedMs() const { return arrivedMs_; }

private:
    std::optional<Fix> fix_;
    std::int64_t arrivedMs_ = 0;
};

}  // namespace veltra::gps
