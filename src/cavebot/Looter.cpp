/*
 * Goes through the loot ids in list order and, for each id, through the client's containers,
 * moving matching stacks into the player's own container. LootId finds the stacks and has
 * ReportMove record each one before its move is requested. The pass counter and the full flag are
 * shared by these steps and belong to one pass, so TLooterTimer resets them first and judges the
 * stuck state last.
 */
#include "cavebot/Looter.h"

#include "bot/Bot.h"
#include "bot/Convert.h"
#include "client/ClientMemoryMap.h"

namespace vandrel {
namespace M = ClientMemoryMap;

void Looter::TLooterTimer() {
  bot_.timers.TLooter.setInterval(1000 + bot_.platform.random.uniform(2000));
  if (bot_.link.ClientWindowHandle == NoClient) return;
  if (!bot_.controls.CheckBox4.get()) return;

  movesThisPass_ = 0;
  sawFullBackpack_ = false;
  const int lines = bot_.lootids.count();
  for (int i = 0; i < lines; ++i)
    LootId(static_cast<std::uint32_t>(StrToInt(bot_.lootids.at(i))));
  // Reached only when every loot line converted to a number; after a ConversionError a stuck state
  // stays as it was. The backpack is read again here because a pass that found nothing to move
  // says nothing about its room.
  if (!sawFullBackpack_ && bot_.activity.state(Feature::Looter).mode == FeatureMode::Stuck &&
      !BackpackFull(bot_.game.FindBackpack()))
    bot_.activity.clearStuck(Feature::Looter, "the backpack has room again");
}

// Adds this pass's moves to the client's count: with room for 20, 18 items shown and 2 moves made,
// 18 + 2 reaches 20 and the backpack counts as full.
bool Looter::BackpackFull(int backpack) {
  if (!GameState::IsOwnContainerName(bot_.game.ReadContainerName(backpack))) return false;
  const std::uint32_t volume = bot_.game.ReadContainerVolume(backpack);
  // Without this test a volume of 0 would count as full, since 0 + 0 >= 0.
  if (volume == 0) return false; // not open
  const std::uint32_t itemCount = bot_.game.ReadContainerItemCount(backpack);
  // The moves of this pass may not show in the client's memory yet.
  return itemCount + movesThisPass_ >= volume;
}

void Looter::ReportMove(int backpack, std::uint32_t lootId, std::uint32_t count) {
  // Asked before the counter goes up, so the stack being reported does not count against itself.
  const bool full = BackpackFull(backpack);
  bot_.activity.report({.feature = Feature::Looter,
                        .what = full ? Happening::BackpackFull : Happening::Looted,
                        .itemId = lootId,
                        .itemCount = count});
  if (full)
    sawFullBackpack_ = true;
  else
    ++movesThisPass_;
}

void Looter::LootId(std::uint32_t lootId) {
  for (int c = 0; c < M::ContainerCount; ++c) {
    // Own containers are skipped, or loot already stowed would be picked up and moved again.
    if (GameState::IsOwnContainerName(bot_.game.ReadContainerName(c))) continue;
    const std::uint32_t volume = bot_.game.ReadContainerVolume(c);
    const std::uint32_t itemCount = bot_.game.ReadContainerItemCount(c);
    if (!GameState::IsOpenContainer(volume, itemCount)) continue;
    for (int s = 0; s < static_cast<int>(itemCount); ++s) {
      const std::uint32_t id = bot_.game.ReadContainerItemId(c, s);
      const std::uint32_t count = bot_.game.ReadContainerItemCountAt(c, s);
      if (id != lootId) continue;
      // The whole stack goes, each into the first own container as it is now.
      const int backpack = bot_.game.FindBackpack();
      ReportMove(backpack, lootId, count);
      bot_.actions.MoveToContainer(c, s, backpack, lootId, count);
    }
  }
}

void Looter::Button7Click() {
  bot_.lootids.append(bot_.dialogs.questionBox("ID", "Please type ID", "2148"));
}

void Looter::Button21Click() {
  bot_.lootids.removeSelected();
}

} // namespace vandrel
