#pragma once
// Where the car is, for lockouts, from the GPS receiver's newest fix. The
// fix is passed on however old, with its true age since arrival on the
// monotonic clock: the rules judge the age ("LockoutFixAge"), so a receiver
// whose clock is off, or that went quiet, never passes for the present.

#include <cstdint>
#include <functional>
#include <utility>

#include "gps/fix.h"
#include "lockouts/lockout_live.h"

namespace veltra::lockouts {

// `fix` as lockouts see it, `ageSeconds` after it arrived.
Observation ObservationOf(const gps::Fix& fix, double ageSeconds);

class GpsFix : public CurrentFix {
public:
    // `nowMs`: the monotonic clock the keeper's arrivals are stamped by.
    GpsFix(const gps::FixKeeper& keeper, std::function<std::int64_t()> nowMs)
        : keeper_(keeper), nowMs_(std::move(nowMs)) {}
    std::optional<Observation> Now() const override;

private:
    const gps::FixKeeper& keeper_;
    std::function<std::int64_t()> nowMs_;
};

}  // namespace veltra::lockouts
