#pragma once
// A practice world as written in a scenario file: floors as ASCII maps, the player, creatures
// with their spawns and loot, containers and equipment.
#include "Items.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vandrel::practice {

struct Position {
  int x = 0;
  int y = 0;
  int z = 0;
  bool operator==(const Position&) const = default;
};

enum class CreatureKind { Player, Monster, Npc, OtherPlayer, GameMaster };

struct ItemSpec {
  ItemId id = 0;
  int count = 1;
  std::vector<ItemSpec> contents;
};

struct LootSpec {
  ItemId id = 0;
  int min = 1;
  int max = 1;
  int chance = 100; // percent
};

struct FloorSpec {
  int z = 7;
  int originX = 0;
  int originY = 0;
  std::vector<std::string> rows;
};

struct PlayerSpec {
  std::string name = "Knight Alpha";
  std::uint32_t id = 0x10000001;
  Position at{32000, 32000, 7};
  int hp = 185, maxHp = 185;
  int mp = 35, maxMp = 35;
  int cap = 400;
  int recordIndex = 3;
  int damageMin = 8, damageMax = 20;
};

// A creature as a scenario line or a spawn request gives it; CreatureDefaults fills in what
// they leave out.
struct CreatureSpec {
  CreatureKind kind = CreatureKind::Monster;
  std::string name;
  Position at;
  int hp = 100;
  int damageMin = 0, damageMax = 0;
  ItemId body = ItemIds::DefaultBody;
  std::vector<LootSpec> loot;
  int respawnMs = 0; // 0: never comes back
  int radius = 3;    // how far it roams from its spawn
  bool wanders = true;
  std::uint32_t typeCode = 1;
};

// What a creature of this kind is unless told otherwise: 100 hit points, no damage, the
// default body, no respawn; monsters wander up to 3 squares from their spawn, the others
// stand still; type code 1 for monsters, 2 for NPCs, 75 for game masters, 0 for characters.
CreatureSpec CreatureDefaults(CreatureKind kind);

struct ContainerSpec {
  int number = 0;
  std::string name;
  ItemId id = ItemIds::Backpack;
  int volume = 20;
  int inside = -1; // container it lies in; -1: container 0 is worn, others stand alone
  std::vector<ItemSpec> items;
};

struct SlotSpec {
  int slot = 0;
  ItemSpec item;
};

struct GroundItemSpec {
  Position at;
  ItemSpec item;
};

struct Scenario {
  std::string name = "practice";
  std::uint64_t seed = 1;
  std::vector<FloorSpec> floors;
  PlayerSpec player;
  std::vector<CreatureSpec> creatures;
  std::vector<ContainerSpec> containers;
  std::vector<SlotSpec> slots;
  std::vector<GroundItemSpec> groundItems;
  int stepMs = 300;        // time per step of the player
  int bodyDecayMs = 60000; // bodies vanish after this
  int lingerMs = 4000;     // a dead creature's record stays this long
  int attackMs = 2000;     // time between blows
};

class ScenarioError : public std::runtime_error {
public:
  ScenarioError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

private:
  int line_;
};

Scenario ParseScenario(const std::string& text);
Scenario LoadScenarioFile(const std::string& path); // throws std::runtime_error

// Equipment slot numbers by name ("ammo", "ring", "left"...), 0 when unknown.
int SlotNumberFromName(const std::string& name);

} // namespace vandrel::practice
