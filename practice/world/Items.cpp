/*
 * Fills the table that says how each item id behaves, and creates items. The constructor defines
 * the built-in kinds as name, flags, container slots, weight and power; define() and defineBody()
 * can add or replace entries afterwards. An Item holds just its id, count and contents, so its
 * traits are looked up through kind().
 */
#include "Items.h"

namespace vandrel::practice {

ItemTable::ItemTable() {
  using namespace ItemIds;
  define(CaveFloor, {"cave floor", Ground, 0, 0, 0});
  define(CaveWall, {"cave wall", BlocksWalk | OnTop, 0, 0, 0});
  define(Ladder, {"ladder", ClimbUp | OnTop, 0, 0, 0});
  define(Hole, {"hole", Ground | FallDown, 0, 0, 0});
  // Both qualifiers are needed: RopeSpot names an id and a flag, and the using directive above
  // makes the bare name ambiguous.
  define(ItemIds::RopeSpot, {"rope spot", Ground | ItemFlag::RopeSpot, 0, 0, 0});
  define(Grate, {"sewer grate", Ground | UseDown, 0, 0, 0});
  define(Bag, {"Bag", Container, 8, 800, 0});
  define(Backpack, {"Backpack", Container, 20, 1800, 0});
  define(Vial, {"vial", Fluid, 0, 180, 0});
  define(Rope, {"rope", RopeTool, 0, 1800, 0});
  define(GoldCoin, {"gold coin", Stackable, 0, 10, 0});
  define(PlatinumCoin, {"platinum coin", Stackable, 0, 10, 0});
  define(Arrow, {"arrow", Stackable, 0, 70, 0});
  define(Worm, {"worm", Stackable, 0, 50, 0});
  define(Meat, {"meat", Food | Stackable, 0, 1300, 15});
  define(Ham, {"ham", Food | Stackable, 0, 2000, 30});
  for (ItemId food : {2695u, 2687u, 2675u, 2668u, 2696u, 2787u, 2789u, 2667u})
    define(food, {"food", Food | Stackable, 0, 500, 10});
  define(SuddenDeathRune, {"sudden death rune", DamageRune, 0, 210, 120});
  define(UltimateHealingRune, {"ultimate healing rune", HealRune, 0, 210, 250});
  define(2389, {"spear", Stackable, 0, 2000, 0});
  define(2207, {"sword ring", 0, 0, 80, 0});
  defineBody(DefaultBody, "creature", 10);
}

// An id without an entry gets the shared unknown_ kind, which has no flags, so callers need no
// check for a missing one.
const ItemKind& ItemTable::kind(ItemId id) const {
  const auto found = kinds_.find(id);
  return found == kinds_.end() ? unknown_ : found->second;
}

void ItemTable::defineBody(ItemId id, const std::string& monsterName, int volume) {
  define(id, {"Dead " + monsterName, Body | Container, volume, 0, 0});
}

ItemPtr MakeItem(ItemId id, int count) {
  auto item = std::make_shared<Item>();
  item->id = id;
  item->count = count;
  return item;
}

} // namespace vandrel::practice
