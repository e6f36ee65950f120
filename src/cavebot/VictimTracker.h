#pragma once
// Looks after the chosen victim every 400 ms: keeps the attack going, drops a victim that is
// too far or on another floor, and opens and loots the body of one that died.
#include "bot/Activity.h"

#include <cstdint>
#include <optional>

namespace vandrel {
class Bot;
class Looter;

class VictimTracker {
public:
  static constexpr std::int64_t FollowDistance = 6;
  static constexpr std::uint32_t FirstItemId = 100; // thing ids below are not items

  VictimTracker(Bot& bot, Looter& looter) : bot_(bot), looter_(looter) {}
  void followerTimer();

  // The ring tile holding the player's creature thing; nothing when none does.
  std::optional<int> PlayerTile();
  // The ring tile of a square near the player; nothing when out of reach or unknown.
  std::optional<int> TileOf(std::int64_t x, std::int64_t y, std::uint32_t z);
  // Where a square lies in the ring, from the player's tile and the square's offset to the
  // player; within reach the offset moves at most one ring width.
  static int RingTile(int playerTile, std::int64_t dx, std::int64_t dy);

private:
  void BodyStep();
  // True when a body was there and used.
  bool OpenBody(std::int32_t x, std::int32_t y, std::uint32_t z);
  ActivityRecord VictimRecord(Happening what);
  Bot& bot_;
  Looter& looter_;
};

} // namespace vandrel
