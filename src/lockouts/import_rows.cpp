/*
 * Turns one row read by an import into lockouts appended to an Imported result, or counts the row
 * as skipped when a check fails, and formats numbers for the exports. Each row yields zero, one or
 * two lockouts, up to kMaxImported in all.
 */
#include "lockouts/import_rows.h"

#include <cstdio>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace veltra::lockouts {

void AddRow(Imported& into, std::string_view band, Lockout base) {
    if (!IsValidPlace(base.place) || (base.heading && !std::isfinite(*base.heading)) ||
        !std::isfinite(base.firstSeen) || !std::isfinite(base.lastSeen)) {
        ++into.skipped;
        return;
    }
    if (base.heading) {
        // fmod keeps the sign, so -90 gives -90; adding 360 makes it 270. The outer fmod brings a
        // positive value back, for example 90 becomes 450 and then 90 again.
        base.heading = std::fmod(std::fmod(*base.heading, 360.0) + 360.0, 360.0);
    }
    base.id = 0;
    base.locked = true;
    base.cleanPasses = 0;
    base.passes = std::max(base.passes, 0);
    std::array<Band, 2> both{kK, kX};
    std::span<const Band> bands(both);
    Band one = kK;
    if (!band.empty()) {
        auto parsed = BandFromName(band);
        if (!parsed || *parsed == kLaser) {
            ++into.skipped;
            return;
        }
        one = *parsed;
        bands = std::span<const Band>(&one, 1);
    }
    for (Band b : bands) {
        // The limit is checked before each push. With room for one more, a row for both bands adds
        // K and counts its X copy as skipped.
        if (into.lockouts.size() >= kMaxImported) {
            ++into.skipped;
            return;
        }
        base.band = b;
        into.lockouts.push_back(base);
    }
}

std::string FixedNumber(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace veltra::lockouts
