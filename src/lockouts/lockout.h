#pragma once
// One place where alerts of one band repeat: a candidate while it gathers
// passes, a lockout once it has enough of them or when the user made it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "link/display_state.h"
#include "lockouts/geo.h"

namespace veltra::lockouts {

enum class Origin : std::uint8_t {
    Learned,  // grown from passes; unlearned again by clean passes
    User,     // made or imported by the user; never unlearned
};

struct Lockout {
    std::int64_t id = 0;  // 0 until the engine has taken it in
    Band band = kK;
    Place place;
    // Degrees from true north; none for a place that holds in every
    // direction (a user's lockout made without a heading).
    std::optional<double> heading;
    Origin origin = Origin::Learned;
    int passes = 0;       // counted passes with the band alerting
    int cleanPasses = 0;  // passes in a row through it without the band
    // Fix times, UTC seconds since 1970.
    double firstSeen = 0;
    double lastSeen = 0;
    double lastCounted = 0;  // the last pass or clean pass that counted
    bool locked = false;     // a lockout, not a candidate

    bool operator==(const Lockout&) const = default;
};

// "Laser", "Ka", "K", "X".
std::string_view BandName(Band band);
// The band of a name, in any case; nothing for another text.
std::optional<Band> BandFromName(std::string_view name);

}  // namespace veltra::lockouts
