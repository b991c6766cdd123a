/*
 * Maps each Band to its name and back by its position in kNames. The enum values must follow that
 * order: Laser 0, Ka 1, K 2, X 3. Lookup by name ignores case.
 */
#include "lockouts/lockout.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace veltra::lockouts {

namespace {
constexpr std::array<std::string_view, 4> kNames{"Laser", "Ka", "K", "X"};
}

std::string_view BandName(Band band) {
    // at() throws std::out_of_range for a value outside 0 to 3.
    return kNames.at(static_cast<std::size_t>(band));
}

std::optional<Band> BandFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (std::ranges::equal(name, kNames[i], [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return static_cast<Band>(i);
        }
    }
    return std::nullopt;
}

}  // namespace veltra::lockouts
