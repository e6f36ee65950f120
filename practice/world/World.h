#pragma once
// The practice world: map, player, creatures, containers and the rules that move them.
// Plain C++ so that it runs in tests without a display; the window and the client memory image
// only read it and feed it input.
#include "ClientLayout.h"
#include "Items.h"
#include "Messages.h"
#include "Scenario.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vandrel::practice {

inline constexpr int MaxCreatureRecords = 150; // live records 0..149
inline constexpr int ContainerRecords = ClientLayout::ContainerRecord::Count;
inline constexpr int EquipmentSlots = 10; // numbered 1..10
inline constexpr int ViewHalfWidth = 7;   // 15 x 11 squares around the player
inline constexpr int ViewHalfHeight = 5;
inline constexpr int MaxThingsPerTile = 10;

struct Thing {
  std::uint32_t id = 0;
  std::uint32_t data = 0; // item count or, for a creature, its id
};

struct Tile {
  ItemId ground = 0;
  std::vector<ItemPtr> top;  // walls, ladders: above everything else
  std::vector<ItemPtr> down; // other items, newest first
};

struct Creature {
  std::uint32_t id = 0;
  std::string name;
  CreatureKind kind = CreatureKind::Monster;
  std::uint32_t typeCode = 0;
  Position pos;
  Position home;
  int hp = 100, maxHp = 100;
  int damageMin = 0, damageMax = 0;
  int radius = 3;
  bool wanders = true;
  int spawn = -1;  // index into the spawn list, -1 for creatures without one
  int record = -1; // index in the client's creature list
  bool dead = false;
  std::int64_t diedAt = 0;
  std::int64_t nextMoveAt = 0;
  std::int64_t nextAttackAt = 0;
  char facing = 's';
  std::string speech;
  std::int64_t speechUntil = 0;

  int healthPercent() const;
};

struct Spawn {
  CreatureSpec spec;
  std::int64_t respawnAt = -1; // -1: its creature lives
};

struct BodyOnMap {
  ItemPtr item;
  Position pos;
  std::int64_t decayAt = 0;
};

struct OpenContainer {
  ItemPtr item; // nullptr: the record is closed
  std::string name;
  bool onMap = false; // a body or container lying on the ground
  Position mapPos;
};

class World {
public:
  explicit World(const Scenario& scenario);
  void load(const Scenario& scenario);

  // Time passes; rules run in steps of at most 50 ms of world time.
  void advance(std::int64_t milliseconds);
  std::int64_t now() const { return now_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // Input from the bot: a frame handed to the packet library, keys and right clicks.
  void receiveFrame(std::span<const std::uint8_t> frame);
  // key: "up", "down", "left", "right", "control" or another key's name.
  void key(const std::string& name, bool down, bool control);
  // A right button press or release at window point (x, y); square is the offset of the
  // clicked square from the player's, when the point lies on the game view.
  void rightButton(bool down, int x, int y, std::optional<std::pair<int, int>> square);

  // Cells the bot writes into the client's memory.
  void setWalkingFlag(bool walking);
  void setDestination(std::uint32_t x, std::uint32_t y, std::uint32_t z);
  void setTargetCell(std::uint32_t id);
  void setSelfLight(std::uint32_t intensity, std::uint32_t colour);

  // Control interface.
  std::uint32_t spawnCreature(const CreatureSpec& spec, bool withSpawn); // 0 when it failed
  bool killCreature(std::uint32_t id);
  bool removeCreature(std::uint32_t id);
  bool moveCreature(std::uint32_t id, Position to);
  bool movePlayer(Position to);
  void setStatusText(const std::string& text, std::int64_t forMs = 0); // 0: until replaced
  void setSeeId(std::uint32_t id) { seeId_ = id; }
  void setLoggedIn(bool loggedIn);
  void setPlayerValues(const nlohmann::json& values);
  bool setSlot(int slot, ItemPtr item);
  bool addItem(int container, ItemPtr item);
  bool openContainer(int number, ItemPtr item, const std::string& name);
  bool closeContainer(int number);
  void walkTo(Position destination);
  void logWorld(const std::string& what, nlohmann::json details = {});

  // What the client shows.
  const Creature& player() const { return creatures_.at(playerSlot()); }
  const std::vector<Creature>& creatures() const { return creatures_; }
  const Creature* creatureAtRecord(int record) const;
  const Creature* creatureById(std::uint32_t id) const;
  int playerRecord() const { return player().record; }
  int mp() const { return mp_; }
  int maxMp() const { return maxMp_; }
  int cap() const;
  bool walking() const { return walking_; }
  bool loggedIn() const { return loggedIn_; }
  std::array<std::uint32_t, 3> destination() const { return goTo_; }
  std::uint32_t targetCell() const { return targetCell_; }
  std::uint32_t attackTarget() const { return attackTarget_; }
  std::uint32_t seeId() const { return seeId_; }
  const std::string& statusText() const { return statusText_; }
  const std::array<OpenContainer, ContainerRecords>& containers() const { return containers_; }
  const ItemPtr& slot(int number) const { return equipment_.at(static_cast<std::size_t>(number)); }
  const ItemTable& items() const { return items_; }
  const std::string& scenarioName() const { return scenarioName_; }
  const std::vector<BodyOnMap>& bodies() const { return bodies_; }

  bool hasTile(Position at) const { return findTile(at) != nullptr; }
  const Tile* tile(Position at) const { return findTile(at); }
  // Tibia's stack order: ground, top items, creatures, other items.
  std::vector<Thing> things(Position at) const;
  bool walkable(Position at) const;

  // Events: every message, key and click received, and what the world did.
  const std::deque<nlohmann::json>& events() const { return events_; }
  std::uint64_t lastEvent() const { return eventCount_; }
  nlohmann::json eventsSince(std::uint64_t since) const;
  nlohmann::json stateJson() const;
  static nlohmann::json ItemJson(const ItemPtr& item);

private:
  std::size_t playerSlot() const { return 0; }
  Creature& self() { return creatures_[0]; }
  Tile* findTile(Position at);
  const Tile* findTile(Position at) const;
  bool occupied(Position at, std::uint32_t except = 0) const;
  bool inView(Position at) const;
  int freeRecord() const;
  Creature* findCreature(std::uint32_t id);
  int random(int low, int high);

  void step(std::int64_t ms);
  void stepPlayer();
  void stepPlayerAttack();
  void stepCreature(Creature& creature);
  void stepRegeneration();
  void stepDecay();
  bool moveOne(Creature& creature, Position to);
  std::optional<Position> nextStep(const Creature& walker, Position goal, bool adjacentOk) const;
  void die(Creature& creature);
  void damagePlayer(int amount, const Creature& from);
  void damageCreature(Creature& creature, int amount);
  void changeFloor(Position wanted);
  void useSquare(int dx, int dy);

  void apply(const Message& message, nlohmann::json& event);
  void applyUse(const UseMessage& message, nlohmann::json& event);
  void applyUseWith(const UseWithMessage& message, nlohmann::json& event);
  void applyMove(const MoveMessage& message, nlohmann::json& event);
  void applyAttack(std::uint32_t id, nlohmann::json& event);
  void applySay(const std::string& text, nlohmann::json& event);
  bool useItem(const ItemPtr& item, std::optional<std::pair<int, int>> inContainer, int openAs,
               Position mapPos, bool onMap, nlohmann::json& event);
  bool drink(const ItemPtr& vial, nlohmann::json& event);
  void stopAll();
  void clientStatus(const std::string& text);
  void record(nlohmann::json event);
  void closeContainersOf(const ItemPtr& item);
  // The item in a container slot or an equipment slot; null for a square of the map or nothing.
  ItemPtr itemAt(const ItemPlace& place) const;
  bool holds(const ItemPtr& outer, const ItemPtr& inner) const;
  bool carried(const ItemPtr& item) const;
  int weightOf(const ItemPtr& item) const;
  void removeFromContainer(int container, int slot);

  ItemTable items_;
  std::string scenarioName_;
  std::map<int, FloorSpec> floorSpecs_;
  std::map<int, std::vector<Tile>> floors_; // by z, row-major over the floor spec's rows
  std::vector<Creature> creatures_;         // [0] is the player
  std::vector<Spawn> spawns_;
  std::vector<BodyOnMap> bodies_;
  std::array<OpenContainer, ContainerRecords> containers_{};
  std::array<ItemPtr, EquipmentSlots + 1> equipment_{};
  std::mt19937_64 rng_;

  std::int64_t now_ = 0;
  std::int64_t carried_ = 0; // ms not yet stepped
  bool paused_ = false;
  int stepMs_ = 300, bodyDecayMs_ = 60000, lingerMs_ = 4000, attackMs_ = 2000;

  int mp_ = 0, maxMp_ = 0, maxCapHundredths_ = 0;
  int playerDamageMin_ = 0, playerDamageMax_ = 0;
  Position start_;
  bool loggedIn_ = true;
  bool walking_ = false;
  std::int64_t nextStepAt_ = 0;
  std::int64_t nextPlayerAttackAt_ = 0;
  std::int64_t nextRegenerationAt_ = 0;
  int foodTicks_ = 0;
  std::array<std::uint32_t, 3> goTo_{0, 0, 0};
  std::uint32_t targetCell_ = 0;
  std::uint32_t attackTarget_ = 0;
  std::uint32_t seeId_ = 0;
  std::uint32_t light_ = 0, lightColour_ = 0;
  std::string statusText_;
  std::int64_t statusUntil_ = 0;
  std::uint32_t nextMonsterId_ = 0x40000001;
  std::uint32_t nextCharacterId_ = 0x10000100;

  std::deque<nlohmann::json> events_;
  std::uint64_t eventCount_ = 0;
};

// Texts the client shows in its status line.
namespace StatusTexts {
inline constexpr const char* NoWay = "There is no way.";
inline constexpr const char* FirstUp = "First go upstairs.";
inline constexpr const char* FirstDown = "First go downstairs.";
inline constexpr const char* NotPossible = "Sorry, not possible.";
inline constexpr const char* CannotUse = "You cannot use this object.";
inline constexpr const char* TooFar = "Too far away.";
inline constexpr const char* ContainerFull = "You cannot put more objects in this container.";
inline constexpr const char* TooHeavy = "This object is too heavy.";
inline constexpr const char* Impossible = "This is impossible.";
inline constexpr const char* Dead = "You are dead.";
inline constexpr const char* Full = "You are full.";
inline constexpr const char* TargetLost = "Target lost.";
} // namespace StatusTexts

} // namespace vandrel::practice
