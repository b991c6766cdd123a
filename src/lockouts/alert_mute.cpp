/*
 * Keeps one alert's muting: Begin clears everything and records the bands lit at the start and the
 * engine's reason; BandLit records each newly lit band, and only a muted alert names it for Mark's
 * "then" part.
 */
#include "lockouts/alert_mute.h"

namespace veltra::lockouts {

// Assigning a fresh object drops the previous alert's later bands.
bool AlertMute::Begin(const LitBands& lit, MuteReason reason) {
    *this = AlertMute{};
    seen_ = lit;
    reason_ = reason;
    return reason != MuteReason::None;
}

bool AlertMute::BandLit(Band band) {
    if (seen_.at(band)) {
        return false;
    }
    seen_.at(band) = true;
    if (reason_ != MuteReason::None) {
        // The separator goes only between names, never before the first.
        later_ += later_.empty() ? "" : ", ";
        later_ += BandName(band);
    }
    return true;
}

std::string AlertMute::Mark() const {
    std::string mark;
    switch (reason_) {
        case MuteReason::None:
            return mark;
        case MuteReason::LockedOut:
            mark = "locked out";
            break;
        case MuteReason::Slow:
            mark = "muted, slow";
            break;
    }
    if (!later_.empty()) {
        mark += ", then " + later_;
    }
    return mark;
}

}  // namespace veltra::lockouts
