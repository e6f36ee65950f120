#pragma once
// Small rules about squares that several parts of the world share.
#include "Scenario.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

namespace vandrel::practice {

// Squares apart, diagonals counting as one.
inline int Chebyshev(Position a, Position b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

inline nlohmann::json PositionJson(Position at) {
  return {{"x", at.x}, {"y", at.y}, {"z", at.z}};
}

// Where a creature lands when its square is taken: the square itself, then its neighbours.
inline constexpr std::array<std::pair<int, int>, 8> LandingOffsets{
    {{0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}}};

} // namespace vandrel::practice
