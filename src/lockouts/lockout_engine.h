#pragma once
// Learns where alerts of a band repeat, forgets lockouts the band has left,
// and says at an alert's start whether the place mutes it.
//
// Every time in here is a fix's own UTC time, never the computer's clock, so
// a drive fed faster than real time counts exactly as the real one. What
// learns is the caller's choice: it feeds only live drives, never replays.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lockouts/lockout.h"
#include "lockouts/lockout_rules.h"
#include "lockouts/place_grid.h"

namespace veltra::lockouts {

// Where the car is, as the receiver's newest fix has it.
struct Observation {
    Place place;
    std::optional<double> heading;  // degrees from true north
    std::optional<double> speed;    // metres a second
    std::optional<double> error;    // metres, horizontal
    double fixTime = 0;             // the fix's UTC time, seconds since 1970
    double ageSeconds = 0;          // since the fix arrived, on the monotonic clock
};

// Told every change, to keep it (one change at a time, in order).
class LockoutSink {
public:
    virtual ~LockoutSink() = default;
    virtual void Saved(const Lockout& lockout) = 0;
    virtual void Removed(std::int64_t id) = 0;
    virtual void RemovedAll() = 0;
    // Many at once (an import), as one change.
    virtual void SavedAll(const std::vector<Lockout>& lockouts) {
        for (const Lockout& l : lockouts) {
            Saved(l);
        }
    }
};

enum class MuteReason { None, LockedOut, Slow };

using LitBands = std::array<bool, 4>;  // by Band

class LockoutEngine {
public:
    explicit LockoutEngine(LockoutSink* sink = nullptr) : sink_(sink) {}

    // What the store held; the sink hears nothing of it.
    void Load(const std::vector<Lockout>& lockouts);
    // A lockout of the user's (made or imported): kept as given, with a new id.
    std::int64_t Add(Lockout lockout);
    // Many of the user's at once (an import), told to the sink as one
    // change. Laser and invalid places are not taken; nor is one the list
    // already holds (the same band, kind and heading within a metre), so
    // that importing a file twice, or a file exported from this list,
    // adds nothing the second time.
    struct Added {
        std::size_t taken = 0;
        std::size_t alreadyHeld = 0;
    };
    Added AddAll(std::vector<Lockout> lockouts);
    bool Remove(std::int64_t id);
    void RemoveAll();
    const Lockout* Find(std::int64_t id) const;
    std::vector<Lockout> All() const;  // by id
    std::size_t size() const { return lockouts_.size(); }

    // Learning, on a live drive. `band` has lit: at an alert's start, or
    // later in it. Counts a pass at the place, or starts a candidate there.
    void BandAlerted(Band band, const std::optional<Observation>& at, const Rules& rules);
    // Every fix of a live drive, with the bands lit at that moment: follows
    // passes through lockouts, and unlearns one the band has left.
    void Track(const std::optional<Observation>& at, const LitBands& lit, const Rules& rules);

    // Acting, at an alert's start.
    bool LockedOutHere(Band band, const Observation& at, const Rules& rules) const;
    MuteReason Decide(const LitBands& lit, int signalDots, const std::optional<Observation>& at,
                      const Rules& rules) const;

    // A fix that may learn or mute: fresh, with a known error within bounds.
    static bool Usable(const std::optional<Observation>& at, const Rules& rules);

private:
    struct Visit {
        bool alerted = false;
        bool spoiled = false;  // the fix was lost during it
    };
    bool Matches(const Lockout& l, Band band, const Observation& at, const Rules& rules) const;
    bool Holds(const Lockout& lockout) const;
    Lockout* Nearest(Band band, const Observation& at, const Rules& rules, bool lockedOnly);
    void Insert(const Lockout& lockout);
    void Erase(std::int64_t id);
    void Saved(const Lockout& lockout) const;

    LockoutSink* sink_;
    std::unordered_map<std::int64_t, Lockout> lockouts_;
    PlaceGrid grid_;
    std::unordered_map<std::int64_t, Visit> visits_;
    bool gap_ = true;  // the last fix tracked was unusable, or there was none yet
    std::int64_t nextId_ = 1;
};

}  // namespace veltra::lockouts
