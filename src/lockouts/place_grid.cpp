/*
 * Indexes lockout ids by grid cell so nearby lockouts are found without scanning all of them. A
 * place maps to a row from its latitude and a wrapped column from its longitude, and the pair is
 * packed into a single key. ForEachNear visits every id in the cells that cover a box around the
 * centre, so callers must still measure the true distance. Erase must be given the same place the
 * id was inserted with, or it looks in another cell and removes nothing.
 */
#include "lockouts/place_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltra::lockouts {

namespace {
// Columns wrap at the date line: -180 and 180 are one meridian.
constexpr std::int64_t kColumns = 36000;
}  // namespace

std::int64_t PlaceGrid::Row(double latitude) {
    return static_cast<std::int64_t>(std::floor((latitude + 90) / kCellDegrees));
}

std::int64_t PlaceGrid::Column(double longitude) {
    auto c = static_cast<std::int64_t>(std::floor((longitude + 180) / kCellDegrees));
    // The double modulo wraps negative columns too: -1 becomes 35999.
    return ((c % kColumns) + kColumns) % kColumns;
}

std::uint64_t PlaceGrid::Key(std::int64_t row, std::int64_t column) {
    // Unique for each cell because column is always below kColumns.
    return static_cast<std::uint64_t>(row) * kColumns + static_cast<std::uint64_t>(column);
}

void PlaceGrid::Insert(std::int64_t id, const Place& place) {
    cells_[Key(Row(place.latitude), Column(place.longitude))].push_back(id);
}

void PlaceGrid::Erase(std::int64_t id, const Place& place) {
    auto it = cells_.find(Key(Row(place.latitude), Column(place.longitude)));
    if (it == cells_.end()) {
        return;
    }
    // Removes every copy of the id in the cell, and an emptied cell is dropped from the map.
    std::erase(it->second, id);
    if (it->second.empty()) {
        cells_.erase(it);
    }
}

void PlaceGrid::ForEachNear(const Place& centre, double radiusMetres,
                            const std::function<void(std::int64_t)>& visit) const {
    const double latSpan = radiusMetres / kMetresPerDegree;
    const double cosLat =
        std::cos(std::min(89.0, std::fabs(centre.latitude) + latSpan) * std::numbers::pi / 180);
    const double lonSpan = std::min(180.0, latSpan / cosLat);
    const std::int64_t rowLo = Row(std::max(-90.0, centre.latitude - latSpan));
    const std::int64_t rowHi = Row(std::min(90.0, centre.latitude + latSpan));
    const std::int64_t colLo =
        static_cast<std::int64_t>(std::floor((centre.longitude - lonSpan + 180) / kCellDegrees));
    const std::int64_t colHi =
        static_cast<std::int64_t>(std::floor((centre.longitude + lonSpan + 180) / kCellDegrees));
    // Columns are computed unwrapped; capping the width lets a box that spans the whole globe
    // visit each column once, each one wrapped before lookup, so -2 becomes 35998.
    const std::int64_t width = std::min(colHi - colLo, kColumns - 1);
    for (std::int64_t row = rowLo; row <= rowHi; ++row) {
        for (std::int64_t c = colLo; c <= colLo + width; ++c) {
            auto it = cells_.find(Key(row, ((c % kColumns) + kColumns) % kColumns));
            if (it == cells_.end()) {
                continue;
            }
            for (std::int64_t id : it->second) {
                visit(id);
            }
        }
    }
}

}  // namespace veltra::lockouts
