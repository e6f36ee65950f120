/*
 * Refills the ammo, ring and left-hand slots from the character's containers. A tick handles each
 * ticked slot that reads 0 by passing the item id typed in its field to RefillSlot, which looks
 * for that item and asks for the move.
 */
#include "features/Restacker.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "client/ClientMemoryMap.h"

namespace vandrel {
namespace M = ClientMemoryMap;

void Restacker::restackerTimer() {
  // A new interval is drawn at every tick: uniform(7000) gives 0 to 6999, so it lies between 2000
  // and 8999.
  bot_.timers.restacker.setInterval(2000 + bot_.platform.random.uniform(7000));
  Controls& c = bot_.controls;
  // Called only after the checkbox and slot tests pass, so the field of an unticked or filled slot
  // is not converted.
  auto itemIn = [](const TextField& field) {
    return static_cast<std::uint32_t>(StrToInt(field.get()));
  };
  if (c.CheckBox15 && bot_.game.ReadAmmoSlot() == 0) RefillSlot(itemIn(c.Edit3), M::AmmoSlotNumber);
  if (c.CheckBox17 && bot_.game.ReadRingSlot() == 0) RefillSlot(itemIn(c.Edit4), M::RingSlotNumber);
  if (c.CheckBox19 && bot_.game.ReadLeftHandSlot() == 0)
    RefillSlot(itemIn(c.Edit5), M::LeftHandSlotNumber);
}

// Only the character's own backpacks and bags; the first closed one ends the search; at most
// one stack from each.
void Restacker::RefillSlot(std::uint32_t itemId, std::uint32_t slotNumber) {
  GameState& game = bot_.game;
  for (int c = 0; c < M::ContainerCount; ++c) {
    if (!GameState::IsOwnContainerName(game.ReadContainerName(c))) continue;
    const std::uint32_t volume = game.ReadContainerVolume(c);
    const std::uint32_t count = game.ReadContainerItemCount(c);
    if (!GameState::IsOpenContainer(volume, count)) return;
    for (int k = 0; k < static_cast<int>(count); ++k) {
      if (game.ReadContainerItemId(c, k) != itemId) continue;
      bot_.actions.MoveToSlot(c, k, slotNumber, itemId, game.ReadContainerItemCountAt(c, k));
      break;
    }
  }
}

} // namespace vandrel
