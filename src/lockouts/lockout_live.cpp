/*
 * Connects the display's alert and fix events to the lockout engine and the alert's mute.
 * AlertBegan asks the engine whether to mute and hands the answer to mute_; on a live drive it
 * then tracks the fix and counts every lit band. AlertFrame counts bands later in the alert,
 * FixArrived tracks each fix, and AlertEnded clears inAlert_, which gates AlertFrame and the
 * current-alert lockout. available_ off stops every call into the engine.
 */
#include "lockouts/lockout_live.h"

#include <algorithm>

namespace veltra::lockouts {

LitBands LitOf(const DisplayState& state) {
    return state.Band;
}

int SignalDots(const DisplayState& state) {
    return static_cast<int>(std::ranges::count(state.Signal, true));
}

bool LockoutLive::AlertBegan(const DisplayState& state, bool live) {
    inAlert_ = true;
    const LitBands lit = LitOf(state);
    // mute_ still begins, with no reason, so Mark and lit() describe this alert.
    if (!available_) {
        mute_.Begin(lit, MuteReason::None);
        return false;
    }
    const Rules current = rules();
    const auto at = fix_.Now();
    const bool pulse = mute_.Begin(lit, engine_.Decide(lit, SignalDots(state), at, current));
    // Learning comes after the decision, so the pulse never waits on it.
    if (live) {
        // Track sees this fix first; then each band lit now is counted at the same fix.
        engine_.Track(at, lit, current);
        for (int b = 0; b < 4; ++b) {
            if (lit.at(b)) {
                engine_.BandAlerted(static_cast<Band>(b), at, current);
            }
        }
    }
    return pulse;
}

void LockoutLive::AlertFrame(const DisplayState& state, bool live) {
    if (!inAlert_) {
        return;
    }
    const LitBands now = LitOf(state);
    std::optional<Rules> current;
    for (int b = 0; b < 4; ++b) {
        // Only bands lit in this frame that mute_ also reports as lit are counted, and only on a
        // live drive with the engine available.
        if (!now.at(b) || !mute_.BandLit(static_cast<Band>(b)) || !live || !available_) {
            continue;
        }
        // The rules are read at most once a frame, and only when some band is to be counted.
        if (!current) {
            current = rules();
        }
        engine_.BandAlerted(static_cast<Band>(b), fix_.Now(), *current);
    }
}

void LockoutLive::AlertEnded() {
    inAlert_ = false;
    mute_.End();
}

void LockoutLive::FixArrived(const DisplayState& state) {
    if (available_) {
        engine_.Track(fix_.Now(), LitOf(state), rules());
    }
}

std::optional<Observation> LockoutLive::FixForCurrentAlert() const {
    auto at = fix_.Now();
    // Unlike Usable, only the fix's age is judged here; a negative age is refused too.
    if (!available_ || !inAlert_ || !at || at->ageSeconds < 0 ||
        at->ageSeconds > rules().fixAgeSeconds) {
        return std::nullopt;
    }
    return at;
}

int LockoutLive::LockOutCurrentAlert() {
    const auto at = FixForCurrentAlert();
    // mute_.lit() holds every band lit since the alert began, not just the ones lit now.
    return at ? LockOutPlace(mute_.lit(), at->place, at->heading, at->fixTime) : 0;
}

int LockoutLive::LockOutPlace(const LitBands& bands, const Place& place,
                              std::optional<double> heading, double fixTime) {
    if (!available_) {
        return 0;
    }
    int made = 0;
    // Laser is never listed, so no lockout is ever made for it.
    for (Band b : {kKa, kK, kX}) {
        if (!bands.at(b)) {
            continue;
        }
        Lockout l;
        l.band = b;
        l.place = place;
        l.heading = heading;
        l.origin = Origin::User;
        l.locked = true;
        l.firstSeen = l.lastSeen = fixTime;
        // Add returns 0 for a lockout it does not take, so such a band is not counted.
        made += engine_.Add(l) != 0;
    }
    return made;
}

}  // namespace veltra::lockouts
