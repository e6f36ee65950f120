/*
 * Looks after the victim that the attacker stored in bot_.target. Each tick notes the position of
 * a living victim, renews a missing attack, then checks in turn for too far, dead and other floor;
 * each of these outcomes ends in ClearTarget. A death runs BodyStep, which opens the body and
 * calls the looter twice. To find the body's tile in client memory, TileOf locates the player's
 * tile and RingTile counts from there.
 */
#include "cavebot/VictimTracker.h"

#include "bot/Bot.h"
#include "cavebot/Looter.h"
#include "client/ClientMemoryMap.h"

#include <algorithm>

namespace vandrel {
namespace M = ClientMemoryMap;

namespace {

std::int64_t Distance(std::int64_t a, std::int64_t b) {
  return a > b ? a - b : b - a;
}

// Things on a tile are counted from 0, so the 1 passed by the callers below means the second
// thing.
constexpr std::uint32_t ThingField(std::uint32_t tileAddress, std::uint32_t thing,
                                   std::int32_t offset) {
  return tileAddress + static_cast<std::uint32_t>(M::TileThingsOffset) +
         M::TileThingStride * thing + static_cast<std::uint32_t>(offset);
}

} // namespace

void VictimTracker::followerTimer() {
  // With CheckBox18 ticked, neither distance nor death is acted on; renewing the attack and the
  // floor check still run.
  const bool followAllowed = !bot_.controls.CheckBox18.get();
  TargetState& target = bot_.target;
  if (!target.TargetActive) return;
  // A client that has gone reads as all zeros, which would look like a dead victim: the body
  // step would report a body that is not there and block for its pauses. Drop the victim
  // instead, so the attacker chooses afresh in whichever client is chosen next.
  if (bot_.link.ClientProcess() == 0) return bot_.ClearTarget();

  const std::int64_t playerX = bot_.game.ReadPlayerX();
  const std::int64_t playerY = bot_.game.ReadPlayerY();

  const int victim = target.TargetIndex;
  // Updated only while the victim has health, so after its death these fields still hold the last
  // living position, where BodyStep looks for the body.
  if (bot_.game.ReadCreatureHealth(victim) != 0) {
    target.TargetLastX = static_cast<std::int32_t>(bot_.game.ReadCreatureX(victim));
    target.TargetLastY = static_cast<std::int32_t>(bot_.game.ReadCreatureY(victim));
  }

  // Whenever the client shows no attack, renew it.
  if (bot_.game.ReadTargetId() == 0 && target.TargetId != 0)
    bot_.actions.AttackCreature(target.TargetId);

  // Each axis is tested alone and 6 is still near enough: a player at x 100 keeps a victim at 106
  // and drops one at 107.
  if (followAllowed && (Distance(target.TargetLastX, playerX) > FollowDistance ||
                        Distance(target.TargetLastY, playerY) > FollowDistance)) {
    // Built before ClearTarget, because VictimRecord takes the creature's index and id from
    // bot_.target.
    ActivityRecord left = VictimRecord(Happening::VictimTooFar);
    left.distance = static_cast<int>(
        std::max(Distance(target.TargetLastX, playerX), Distance(target.TargetLastY, playerY)));
    bot_.activity.report(left);
    bot_.ClearTarget();
    // Clears the one-byte walking flag in the player's own creature record, the same one
    // Walker::WalkTo sets to 1.
    bot_.link.WriteValue(M::CreatureRecordAddress(bot_.link.SelfIndex) + M::CreatureWalkingOffset,
                         0, 1);
  }

  // TargetActive is tested again because the distance check above may have dropped the victim in
  // this same tick.
  if (bot_.game.ReadCreatureHealth(victim) == 0 && target.TargetActive && followAllowed) BodyStep();

  if (target.TargetId != 0 &&
      bot_.game.ReadCreatureZ(victim) != bot_.game.ReadCreatureZ(bot_.link.SelfIndex)) {
    bot_.activity.report(VictimRecord(Happening::VictimOtherFloor));
    bot_.ClearTarget();
    bot_.actions.CancelActions();
  }
}

// Blocks the tick for 2500 ms in all: 1000 before the body is used, then three pauses of 500
// around the looting and the bag.
void VictimTracker::BodyStep() {
  Clock& clock = bot_.platform.clock;
  bot_.input.UpdateGameViewCentre();
  bot_.channel.LogDebug("Body on: " + std::to_string(bot_.target.TargetLastX) + " " +
                        std::to_string(bot_.target.TargetLastY));
  clock.sleepMs(1000);
  const std::uint32_t z = bot_.game.ReadPlayerZ();
  const bool opened = OpenBody(bot_.target.TargetLastX, bot_.target.TargetLastY, z);
  ActivityRecord died = VictimRecord(opened ? Happening::VictimDied : Happening::VictimDiedNoBody);
  died.place = Place{bot_.target.TargetLastX, bot_.target.TargetLastY, z};
  bot_.activity.report(died);
  clock.sleepMs(500);
  // The first pass takes loot from what the body opened, the second from what using the bag
  // opened. The looter's own switch still holds: with CheckBox4 off both calls return early, while
  // the pauses and the bag use go ahead.
  looter_.TLooterTimer();
  clock.sleepMs(500);
  bot_.actions.UseItemById(BodyBagItemId);
  clock.sleepMs(500);
  looter_.TLooterTimer();
  bot_.ClearTarget();
  bot_.actions.CancelActions();
}

ActivityRecord VictimTracker::VictimRecord(Happening what) {
  return {.feature = Feature::Victim,
          .what = what,
          .name = bot_.game.ReadCreatureName(bot_.target.TargetIndex),
          .creatureId = bot_.target.TargetId};
}

bool VictimTracker::OpenBody(std::int32_t x, std::int32_t y, std::uint32_t z) {
  const std::optional<int> tile = TileOf(x, y, z);
  if (!tile) {
    bot_.channel.LogDebug("Coprse id: none");
    return false;
  }
  const std::uint32_t tileAddress =
      M::TileAddress(bot_.link.ReadInt32(M::MapPointerAddress), *tile);
  // The second thing on the tile is taken as the body; anything lying deeper is not looked at.
  const std::uint32_t id = bot_.link.ReadInt32(ThingField(tileAddress, 1, M::ThingIdOffset));
  bot_.channel.LogDebug("Coprse id: " + std::to_string(id));
  // An id of 99 is refused and 100 is used. This also covers a tile whose field reads as 0.
  if (id < FirstItemId) return false;
  bot_.actions.UseMapItem(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), z, id);
  return true;
}

std::optional<int> VictimTracker::PlayerTile() {
  const std::uint32_t playerId = bot_.game.ReadPlayerId();
  const std::uint32_t tile0 = bot_.link.ReadInt32(M::MapPointerAddress);
  for (int t = 0; t < M::MapTileCount; ++t) {
    const std::uint32_t tile = M::TileAddress(tile0, t);
    // Only the second thing is compared below, so a tile with fewer than two cannot match, and its
    // slot may hold stale data.
    if (bot_.link.ReadInt32(tile + M::TileThingCountOffset) < 2) continue;
    if (bot_.link.ReadInt32(ThingField(tile, 1, M::ThingDataOffset)) != playerId) continue;
    // The data field stands for a creature id only when the thing is a creature; another thing's
    // data could equal the player's id by chance.
    if (bot_.link.ReadInt32(ThingField(tile, 1, M::ThingIdOffset)) != M::CreatureThingId) continue;
    return t;
  }
  return std::nullopt;
}

std::optional<int> VictimTracker::TileOf(std::int64_t x, std::int64_t y, std::uint32_t z) {
  const std::int64_t playerX = bot_.game.ReadPlayerX();
  const std::int64_t playerY = bot_.game.ReadPlayerY();
  const std::uint32_t playerZ = bot_.game.ReadPlayerZ();
  // Reach is 7 squares sideways and 5 up or down, on the player's floor only. Testing it first
  // spares the scan of all tiles and keeps the offsets small enough for RingTile's single wrap.
  if (z != playerZ || Distance(x, playerX) > 7 || Distance(y, playerY) > 5) return std::nullopt;
  const std::optional<int> playerTile = PlayerTile();
  if (!playerTile) return std::nullopt;
  return RingTile(*playerTile, x - playerX, y - playerY);
}

// Splits the tile number into layer, row and column, shifts row and column, and joins them again
// on the same layer. From column 0, a dx of -1 gives -1, which wraps to MapColumns - 1 in the same
// row.
int VictimTracker::RingTile(int playerTile, std::int64_t dx, std::int64_t dy) {
  const int layer = playerTile / M::MapLayerTiles;
  const int row = (playerTile - M::MapLayerTiles * layer) / M::MapColumns;
  const int column = playerTile - M::MapLayerTiles * layer - M::MapColumns * row;
  std::int64_t c = column + dx;
  // One correction per axis is enough only while the offset is no larger than the ring's width or
  // height; a larger one would leave the index outside the layer.
  if (c < 0) c += M::MapColumns;
  if (c > M::MapColumns - 1) c -= M::MapColumns;
  std::int64_t r = row + dy;
  if (r < 0) r += M::MapRows;
  if (r > M::MapRows - 1) r -= M::MapRows;
  return static_cast<int>(M::MapLayerTiles * layer + M::MapColumns * r + c);
}

} // namespace vandrel
