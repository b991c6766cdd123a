#include "lockouts/lockout_engine.h"

#include <algorithm>
#include <cmath>

namespace veltra::lockouts {

namespace {

// A place counts again once the repeat time has passed; a fix time before
// the last count (a receiver that jumped back) counts too, rather than
// freezing the place until the clock catches up.
bool Counts(const Lockout& l, double fixTime, const Rules& rules) {
    return l.lastCounted == 0 || fixTime - l.lastCounted >= rules.repeatSeconds ||
           fixTime < l.lastCounted;
}

}  // namespace

bool LockoutEngine::Usable(const std::optional<Observation>& at, const Rules& rules) {
    return at && IsValidPlace(at->place) && at->ageSeconds >= 0 &&
           at->ageSeconds <= rules.fixAgeSeconds && at->error && *at->error >= 0 &&
           *at->error <= rules.fixErrorMetres && std::isfinite(at->fixTime);
}

void LockoutEngine::Load(const std::vector<Lockout>& lockouts) {
    for (const Lockout& l : lockouts) {
        if (l.id <= 0 || !IsValidPlace(l.place) || lockouts_.contains(l.id)) {
            continue;
        }
        Insert(l);
        nextId_ = std::max(nextId_, l.id + 1);
    }
}

std::int64_t LockoutEngine::Add(Lockout lockout) {
    if (!IsValidPlace(lockout.place) || lockout.band == kLaser) {
        return 0;
    }
    lockout.id = nextId_++;
    Insert(lockout);
    Saved(lockout);
    return lockout.id;
}

LockoutEngine::Added LockoutEngine::AddAll(std::vector<Lockout> lockouts) {
    std::erase_if(lockouts,
                  [](const Lockout& l) { return !IsValidPlace(l.place) || l.band == kLaser; });
    Added added;
    std::vector<Lockout> taken;
    taken.reserve(lockouts.size());
    for (Lockout& l : lockouts) {
        // Checked against what was taken a moment ago too: a file may hold
        // the same place twice.
        if (Holds(l)) {
            ++added.alreadyHeld;
            continue;
        }
        l.id = nextId_++;
        Insert(l);
        taken.push_back(l);
    }
    if (sink_ && !taken.empty()) {
        sink_->SavedAll(taken);
    }
    added.taken = taken.size();
    return added;
}

bool LockoutEngine::Holds(const Lockout& lockout) const {
    // A metre and a degree are far below anything the rules tell apart, and
    // above what the files' six decimal places and whole degrees round off.
    constexpr double kSameMetres = 1.0;
    constexpr double kSameDegrees = 1.0;
    bool held = false;
    grid_.ForEachNear(lockout.place, kSameMetres, [&](std::int64_t id) {
        const Lockout& l = lockouts_.at(id);
        held = held ||
               (l.band == lockout.band && l.origin == lockout.origin &&
                DistanceMetres(l.place, lockout.place) <= kSameMetres &&
                l.heading.has_value() == lockout.heading.has_value() &&
                (!l.heading || HeadingDifference(*l.heading, *lockout.heading) <= kSameDegrees));
    });
    return held;
}

bool LockoutEngine::Remove(std::int64_t id) {
    if (!lockouts_.contains(id)) {
        return false;
    }
    Erase(id);
    if (sink_) {
        sink_->Removed(id);
    }
    return true;
}

void LockoutEngine::RemoveAll() {
    lockouts_.clear();
    grid_.Clear();
    visits_.clear();
    if (sink_) {
        sink_->RemovedAll();
    }
}

const Lockout* LockoutEngine::Find(std::int64_t id) const {
    auto it = lockouts_.find(id);
    return it == lockouts_.end() ? nullptr : &it->second;
}

std::vector<Lockout> LockoutEngine::All() const {
    std::vector<Lockout> all;
    all.reserve(lockouts_.size());
    for (const auto& [id, l] : lockouts_) {
        all.push_back(l);
    }
    std::ranges::sort(all, {}, &Lockout::id);
    return all;
}

bool LockoutEngine::Matches(const Lockout& l, Band band, const Observation& at,
                            const Rules& rules) const {
    if (l.band != band || DistanceMetres(l.place, at.place) > rules.radiusMetres) {
        return false;
    }
    if (!l.heading) {
        return true;  // a place that holds in every direction
    }
    return at.heading && HeadingDifference(*l.heading, *at.heading) <= rules.headingDegrees;
}

Lockout* LockoutEngine::Nearest(Band band, const Observation& at, const Rules& rules,
                                bool lockedOnly) {
    Lockout* best = nullptr;
    double bestDistance = 0;
    grid_.ForEachNear(at.place, rules.radiusMetres, [&](std::int64_t id) {
        Lockout& l = lockouts_.at(id);
        if ((lockedOnly && !l.locked) || !Matches(l, band, at, rules)) {
            return;
        }
        const double d = DistanceMetres(l.place, at.place);
        if (!best || d < bestDistance) {
            best = &l;
            bestDistance = d;
        }
    });
    return best;
}

void LockoutEngine::BandAlerted(Band band, const std::optional<Observation>& at,
                                const Rules& rules) {
    // A fix without a heading cannot tell which side of the road the
    // source is on, so it never learns.
    if (band == kLaser || !rules.bands.at(band) || !Usable(at, rules) || !at->heading) {
        return;
    }
    if (Lockout* l = Nearest(band, *at, rules, false)) {
        if (auto v = visits_.find(l->id); v != visits_.end()) {
            v->second.alerted = true;
        }
        l->cleanPasses = 0;
        l->lastSeen = at->fixTime;
        if (Counts(*l, at->fixTime, rules)) {
            // A candidate's place is the mean of its passes, so that the
            // first pass's error does not stay with it.
            if (!l->locked && l->origin == Origin::Learned) {
                grid_.Erase(l->id, l->place);
                const double n = l->passes;
                l->place.latitude = (l->place.latitude * n + at->place.latitude) / (n + 1);
                l->place.longitude = (l->place.longitude * n + at->place.longitude) / (n + 1);
                grid_.Insert(l->id, l->place);
            }
            ++l->passes;
            l->lastCounted = at->fixTime;
            l->locked = l->locked || l->passes >= rules.learnPasses;
        }
        Saved(*l);
        return;
    }
    Lockout l;
    l.id = nextId_++;
    l.band = band;
    l.place = at->place;
    l.heading = at->heading;
    l.passes = 1;
    l.firstSeen = l.lastSeen = l.lastCounted = at->fixTime;
    l.locked = rules.learnPasses <= 1;
    Insert(l);
    Saved(l);
}

void LockoutEngine::Track(const std::optional<Observation>& at, const LitBands& lit,
                          const Rules& rules) {
    // A pass only counts if the fix held all through it: a gap spoils the
    // passes under way, and any the car may have begun during the gap.
    if (!Usable(at, rules)) {
        for (auto& [id, v] : visits_) {
            v.spoiled = true;
        }
        gap_ = true;
        return;
    }
    std::vector<std::int64_t> inside;
    grid_.ForEachNear(at->place, rules.radiusMetres, [&](std::int64_t id) {
        const Lockout& l = lockouts_.at(id);
        if (!l.locked || l.origin != Origin::Learned) {
            return;
        }
        // Standing still, the receiver may give no heading: a pass already
        // begun goes on while the car is still in the place.
        const bool stillHere = !at->heading && visits_.contains(id) &&
                               DistanceMetres(l.place, at->place) <= rules.radiusMetres;
        if (stillHere || Matches(l, l.band, *at, rules)) {
            inside.push_back(id);
        }
    });
    for (std::int64_t id : inside) {
        auto [where, begun] = visits_.try_emplace(id);
        Visit& v = where->second;
        v.spoiled = v.spoiled || (begun && gap_);
        v.alerted = v.alerted || lit.at(lockouts_.at(id).band);
    }
    gap_ = false;
    for (auto it = visits_.begin(); it != visits_.end();) {
        if (std::ranges::find(inside, it->first) != inside.end()) {
            ++it;
            continue;
        }
        const bool clean = !it->second.alerted && !it->second.spoiled;
        const std::int64_t id = it->first;
        it = visits_.erase(it);
        auto found = lockouts_.find(id);
        if (!clean || found == lockouts_.end()) {
            continue;
        }
        Lockout& l = found->second;
        if (!Counts(l, at->fixTime, rules)) {
            continue;
        }
        ++l.cleanPasses;
        l.lastCounted = at->fixTime;
        if (l.cleanPasses >= rules.unlearnPasses) {
            Remove(id);
        } else {
            Saved(l);
        }
    }
}

bool LockoutEngine::LockedOutHere(Band band, const Observation& at, const Rules& rules) const {
    bool found = false;
    grid_.ForEachNear(at.place, rules.radiusMetres, [&](std::int64_t id) {
        const Lockout& l = lockouts_.at(id);
        found = found || (l.locked && Matches(l, band, at, rules));
    });
    return found;
}

MuteReason LockoutEngine::Decide(const LitBands& lit, int signalDots,
                                 const std::optional<Observation>& at, const Rules& rules) const {
    if (std::ranges::none_of(lit, [](bool b) { return b; }) || lit[kLaser]) {
        return MuteReason::None;  // laser is never muted here
    }
    if (rules.enabled && signalDots <= rules.maxSignalDots && Usable(at, rules)) {
        bool all = true;
        for (int b = 0; b < 4 && all; ++b) {
            all = !lit.at(b) ||
                  (rules.bands.at(b) && LockedOutHere(static_cast<Band>(b), *at, rules));
        }
        if (all) {
            return MuteReason::LockedOut;
        }
    }
    if (rules.muteBelowMetresPerSecond > 0 && !lit[kKa] && at && at->speed && at->ageSeconds >= 0 &&
        at->ageSeconds <= rules.fixAgeSeconds && *at->speed < rules.muteBelowMetresPerSecond) {
        return MuteReason::Slow;
    }
    return MuteReason::None;
}

void LockoutEngine::Insert(const Lockout& lockout) {
    lockouts_[lockout.id] = lockout;
    grid_.Insert(lockout.id, lockout.place);
}

void LockoutEngine::Erase(std::int64_t id) {
    auto it = lockouts_.find(id);
    grid_.Erase(id, it->second.place);
    lockouts_.erase(it);
    visits_.erase(id);
}

void LockoutEngine::Saved(const Lockout& lockout) const {
    if (sink_) {
        sink_->Saved(lockout);
    }
}

}  // namespace veltra::lockouts
