#pragma once
// The paces a drive can be replayed at, in times the real pace: the replay
// strip offers these, and the command line takes these and no others.

#include <array>

namespace veltra::recorder {

inline constexpr std::array<int, 4> kReplaySpeeds{1, 4, 16, 64};

}  // namespace veltra::recorder
