/*
 * Stores one fix with its arrival time, and hands it out only while it is at most kFreshMs old on
 * the caller's clock.
 */
#include "gps/fix.h"

namespace veltra::gps {

void FixKeeper::Receive(const Fix& fix, std::int64_t arrivedMs) {
    fix_ = fix;
    arrivedMs_ = arrivedMs;
}

void FixKeeper::Lose() {
    fix_.reset();
}

std::optional<Fix> FixKeeper::Freshest(std::int64_t nowMs) const {
    // For a fix that arrived at 1000: a call at 3000 gives the fix, while 3001 or 999 gives none.
    if (!fix_ || nowMs < arrivedMs_ || nowMs - arrivedMs_ > kFreshMs) {
        return std::nullopt;
    }
    return fix_;
}

}  // namespace veltra::gps
