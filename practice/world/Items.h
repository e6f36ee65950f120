#pragma once
// What the practice world knows about each item id.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::practice {

using ItemId = std::uint32_t;

namespace ItemIds {
inline constexpr ItemId CaveFloor = 351;
inline constexpr ItemId CaveWall = 1111;
inline constexpr ItemId Ladder = 1386;
inline constexpr ItemId Hole = 383;
inline constexpr ItemId RopeSpot = 384;
inline constexpr ItemId Grate = 430;
inline constexpr ItemId Bag = 1987;
inline constexpr ItemId Backpack = 1988;
inline constexpr ItemId Vial = 2006;
inline constexpr ItemId Rope = 2120;
inline constexpr ItemId GoldCoin = 2148;
inline constexpr ItemId PlatinumCoin = 2152;
inline constexpr ItemId Arrow = 2543;
inline constexpr ItemId Worm = 3976;
inline constexpr ItemId Meat = 2666;
inline constexpr ItemId Ham = 2671;
inline constexpr ItemId SuddenDeathRune = 2268;
inline constexpr ItemId UltimateHealingRune = 2273;
inline constexpr ItemId DefaultBody = 3073;
} // namespace ItemIds

// Fluid kinds carried in the count of a vial.
inline constexpr int FluidEmpty = 0;
inline constexpr int FluidMana = 7;
inline constexpr int FluidLife = 10;

enum ItemFlag : std::uint32_t {
  Stackable = 1u << 0,
  Container = 1u << 1,
  Food = 1u << 2,
  Fluid = 1u << 3,
  BlocksWalk = 1u << 4,
  ClimbUp = 1u << 5,  // ladder: used, takes the player one floor up
  FallDown = 1u << 6, // hole: stepping in or using it takes the player one floor down
  UseDown = 1u << 7,  // grate: using it takes the player one floor down
  RopeSpot = 1u << 8, // a rope used on it pulls the player one floor up
  Ground = 1u << 9,
  OnTop = 1u << 10, // stays above creatures and other items in a tile's stack
  Body = 1u << 11,
  RopeTool = 1u << 12,
  DamageRune = 1u << 13,
  HealRune = 1u << 14,
};

struct ItemKind {
  std::string name;
  std::uint32_t flags = 0;
  int volume = 0; // slots of a container
  int weight = 0; // hundredths of an ounce, per piece
  int power = 0;  // food: ticks of regeneration; runes: damage or healing
};

class ItemTable {
public:
  ItemTable(); // the built-in kinds

  const ItemKind& kind(ItemId id) const;
  bool has(ItemId id, ItemFlag flag) const { return (kind(id).flags & flag) != 0; }
  void define(ItemId id, ItemKind kind) { kinds_[id] = std::move(kind); }
  void defineBody(ItemId id, const std::string& monsterName, int volume);

private:
  std::map<ItemId, ItemKind> kinds_;
  ItemKind unknown_{"item", 0, 0, 100, 0};
};

struct Item;
using ItemPtr = std::shared_ptr<Item>;

// An item somewhere in the world; containers hold further items, first slot first.
struct Item {
  ItemId id = 0;
  int count = 1;
  std::vector<ItemPtr> contents;
};

ItemPtr MakeItem(ItemId id, int count = 1);

} // namespace vandrel::practice
