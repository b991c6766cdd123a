#pragma once
// An index of places in memory: cells of a hundredth of a degree (about a
// kilometre), so a question about one spot reads a handful of cells
// whatever the number of places.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "lockouts/geo.h"

namespace veltra::lockouts {

class PlaceGrid {
public:
    void Insert(std::int64_t id, const Place& place);
    void Erase(std::int64_t id, const Place& place);
    void Clear() { cells_.clear(); }
    // Calls `visit` with the id of every place whose cell lies within
    // `radiusMetres` of `centre` (a superset: the caller measures).
    void ForEachNear(const Place& centre, double radiusMetres,
                     const std::function<void(std::int64_t)>& visit) const;

private:
    static constexpr double kCellDegrees = 0.01;  // 36000 columns round the earth
    static std::int64_t Row(double latitude);
    static std::int64_t Column(double longitude);
    static std::uint64_t Key(std::int64_t row, std::int64_t column);
    std::unordered_map<std::uint64_t, std::vector<std::int64_t>> cells_;
};

}  // namespace veltra::lockouts
