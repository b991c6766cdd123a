#include "lockouts/gps_fix.h"

namespace veltra::lockouts {

Observation ObservationOf(const gps::Fix& fix, double ageSeconds) {
    Observation o;
    o.place = {fix.latitude, fix.longitude};
    o.heading = fix.track;
    o.speed = fix.speed;
    o.error = fix.error;
    o.fixTime = fix.time;
    o.ageSeconds = ageSeconds;
    return o;
}

std::optional<Observation> GpsFix::Now() const {
    const auto& fix = keeper_.Newest();
    const std::int64_t now = nowMs_();
    // One that seems to come from the future is none, as FixKeeper has it.
    if (!fix || now < keeper_.arrivedMs()) {
        return std::nullopt;
    }
    return ObservationOf(*fix, static_cast<double>(now - keeper_.arrivedMs()) / 1000.0);
}

}  // namespace veltra::lockouts
