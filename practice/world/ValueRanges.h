#pragma once
// What the world accepts from a scenario or a control request. The bounds keep every sum and
// product the rules make (hundredths of an ounce, per cent of hit points, milliseconds) well
// inside an int, and keep values where the game has them.
namespace vandrel::practice {

struct ValueRange {
  long long low;
  long long high;
  bool contains(long long value) const { return value >= low && value <= high; }
};

namespace Ranges {
inline constexpr ValueRange Coordinate{0, 65535}; // x and y, as messages carry them
inline constexpr ValueRange Floor{0, 15};
inline constexpr ValueRange Points{0, 1000000}; // hit points, mana and damage
inline constexpr ValueRange MaxPoints{1, 1000000};
inline constexpr ValueRange Capacity{0, 1000000}; // ounces
inline constexpr ValueRange ItemCount{0, 100};    // a stack, or a vial's fluid
inline constexpr ValueRange ItemId{1, 65535};
inline constexpr ValueRange BodyId{100, 65535};
inline constexpr ValueRange Percent{0, 100};
inline constexpr ValueRange Seconds{0, 86400}; // respawn times, status texts
inline constexpr ValueRange Radius{0, 100};
} // namespace Ranges

} // namespace vandrel::practice
