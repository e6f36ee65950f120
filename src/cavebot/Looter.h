#pragma once
// Moves the listed loot out of foreign open containers into the player's own backpack or bag.
#include <cstdint>

namespace vandrel {
class Bot;

class Looter {
public:
  explicit Looter(Bot& bot) : bot_(bot) {}
  // One pass; the victim tracker calls it too. A loot line that is not a number ends the pass
  // there with a ConversionError.
  void TLooterTimer();
  void Button7Click();  // loot "+"
  void Button21Click(); // loot "-"

private:
  void LootId(std::uint32_t lootId);
  // The backpack is full when it holds as many items as it has room for.
  bool BackpackFull(int backpack);
  void ReportMove(int backpack, std::uint32_t lootId, std::uint32_t count);
  Bot& bot_;
  std::uint32_t movesThisPass_ = 0;
  bool sawFullBackpack_ = false;
};

} // namespace vandrel
