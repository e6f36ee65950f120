#pragma once
// The "near the player" rule shared by the protector and the game-master alarm: same floor
// (and not a negative one), and at most 6 squares apart on X and on Y.
#include <cstdint>

namespace vandrel {

inline constexpr std::int64_t WatchRadius = 6;

// Client cells hold signed 32-bit values; the difference is taken in 64 bits so that far-apart
// values cannot wrap around into range.
inline std::int64_t SignedCell(std::uint32_t cell) {
  return static_cast<std::int32_t>(cell);
}

inline bool SameFloorAsPlayer(std::uint32_t creatureZ, std::uint32_t playerZ) {
  return creatureZ == playerZ && SignedCell(playerZ) >= 0;
}

inline bool WithinWatchRadius(std::uint32_t a, std::uint32_t b) {
  const std::int64_t difference = SignedCell(a) - SignedCell(b);
  return difference >= -WatchRadius && difference <= WatchRadius;
}

// The larger of the X and Y distances, for the activity list.
inline int SquaresApart(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  const std::int64_t dx = SignedCell(x1) - SignedCell(x2);
  const std::int64_t dy = SignedCell(y1) - SignedCell(y2);
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  return static_cast<int>(ax > ay ? ax : ay);
}

} // namespace vandrel
